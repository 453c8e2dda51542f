// Stock offset rings: ctpbrut cleans the contour points of every zone file,
// rewrites the file with them and appends successive inward offset rings of
// its contour set at multiples of the pass step a4, as long as the stock
// sampled from $TMP/brut.usi still stands above the level inside the last
// ring. ctpferme rejects a ring that leaves the file's contours.
//
// Stock samples ($TMP/brut.usi, at most 500000 kept, the rest of the file
// is not read): a header record of two words (not used); then profiles,
// each an opening record whose first word is the section coordinate c,
// followed by (u, z) records up to the first u above 90000. Of each profile
// the first, third, ... (u, z) record gives the sample x = c, y = u, z; a
// profile whose c exceeds 90000 gives none. No file, or no sample, switches
// the stock test off.
//
// Reading a zone file (records x, y, w): a w of 99999 becomes 99998; every
// record is appended (a point, x < 99990, widens the box) and then cleaned
// on the fly, in this order:
// - the last three records are points and the chain turns there by less
//   than 0.002 (angvec, so a straight reversal counts too): the middle one
//   is replaced by the last;
// - the last four records are points and the last segment crosses the
//   last but two (intseg): the last but one takes the last one's x, y (its
//   w stays) and the last is dropped.
// More than 10000 records held after the clean-up stop the run with
// "nb > 10000 !".
//
// Rings: h = 0.5 min(box width, box height) + a4, and the offsets
// k a4 for k = 1 .. int(h / a4). For each: with the stock test on, some
// sample must lie in the box, above the level's Z and inside the last ring
// written (before the first, inside the file's contours), else the rings
// end; fewer than 4 records end them; cur11s offsets the records (a last
// contour not followed by a break gets one in its input) by k a4, and when
// that fails by k a4 + 1, after which a failure stops the run with
// "no closing contour"; a ring that ctpferme rejects, or an empty one, ends
// them. A ring is thinned by filtpts (0.05) and appended as
// (99999, 99999, 99998) and its points (x, y, level Z), a pen-up point as
// (x, y, 99998). After the rings, (99999, 99999, 99998) ends the file.
//
// The inside tests of the rings (the stock test, ctpferme) run on a box
// hierarchy of the polygons (machining/offsetting/chain_index.h), which
// answers exactly as ptdans's scan of every point.
//
// A step a4 of 0 or less stops the run with "opt02: a4 <= 0 !" before any
// file is touched.
#pragma once

#include <string>
#include <vector>

#include "machining/offsetting/chain_index.h"
#include "programs/workfiles/readers.h"
#include "programs/workfiles/stops.h"

namespace kvl::contprep {

inline constexpr int kMaxStockSamples = 500000;
inline constexpr int kMaxRingRecords = 10000;
inline constexpr const char* kStockFile = "brut.usi";
inline constexpr const char* kTooManyRecords = "nb > 10000 !";
inline constexpr const char* kNoClosingContour = "no closing contour";
inline constexpr const char* kBadStep = "opt02: a4 <= 0 !";

struct StockSamples {
  std::vector<float> x, y, z;
  bool on() const { return !x.empty(); }
};

// Reads $TMP/brut.usi: done, absent, or failed with the stop's text.
workfiles::Outcome load_stock(StockSamples& stock);

// The cleaned records of one zone file and the box of its points.
struct RingContours {
  std::vector<float> x, y, w;
  float min_x = 10000000.0f, min_y = 10000000.0f;
  float max_x = -10000000.0f, max_y = -10000000.0f;
  int count() const { return static_cast<int>(x.size()); }
};

// Reads and cleans the zone file (a system name): done, absent when it does
// not open, or failed with the stop's text.
workfiles::Outcome load_ring_contours(std::string_view name, RingContours& contours);

// result 1 when more than one midpoint of consecutive ring points (both x
// at most 90000) lies outside the n points of the file's contours.
void ctpferme(const int& n, const float* x, const float* y, const int& ring_count, const float* ring_x,
              const float* ring_y, int& result);
// The same with the file's contours indexed (the same answers, without a
// scan of every contour point for every midpoint).
void ctpferme(const machining::ChainIndex& contours, const int& ring_count, const float* ring_x,
              const float* ring_y, int& result);

// Rewrites the zone files of the levels with their cleaned contours and
// rings.
void ctpbrut(const workfiles::LevelTable& levels, const float& a4);

}  // namespace kvl::contprep
