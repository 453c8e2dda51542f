// Contour bridging: ctpinter merges the closed contours of one contour file
// pairwise. Each contour that still stands alone takes the nearest of the
// contours after it (within twice the bridge distance d) into one polyline
// that runs out along a bridge, around the neighbour and back; the caller
// repeats the call while it reports a merge.
//
// Nearest approaches, for every pair i < j: every point g of contour j
// against every segment (m, m + 1) of contour i, g after g and m after m:
// the distance to the perpendicular foot when it falls within the segment,
// else to point m. The running minimum starts at 1000000 and a later equal
// distance wins. All distances are plane distances (dist3 with z = 0).
//
// Merging, into $TMP/pl.tmp: the first contour s not yet used is marked
// used; its partner b is the unused contour nearest to it (the last among
// equal distances), provided that distance is at most 2 d, else b = s.
// With a partner, the polyline is s up to the approach point k, the foot
// (when the approach is a foot inside segment k), b from its approach
// point h to its end, b from its start to h, the foot again, and s on
// from k + 1 (with a foot) or k (without). Without one, s alone. Each
// polyline begins with (99999, 99999, 0) and its points are (x, y, 0); one
// (99999, 99999, 0) ends the file.
//
// $TMP/inter.tmp holds, while the call runs, the feet that lie within a
// segment: one record per such pair, i and j (integers) and the foot's x, y
// (reals). The merge looks a foot up in it and stops the run with
// "inter.tmp: foot of contours <s> and <b> missing" when the file does not
// hold it (a damaged file): no undefined point is ever written. The file is
// deleted at the end.
//
// Decided here: a pair whose scan found no approach (contour i has no
// segment, or every distance exceeds 1000000) is never a partner, whatever
// d is; its table entries would be undefined.
//
// Speed: a pair whose bounding boxes lie farther apart than 2 d (with a
// margin that covers the rounding of the distances) can never merge, and
// its scan is skipped (PairScan::near_boxes). pl.tmp comes out the same
// byte for byte as with every pair scanned (PairScan::all, the reference
// form); only inter.tmp, which the run deletes, lacks the skipped pairs.
#pragma once

#include <vector>

#include "programs/contprep/contours.h"
#include "programs/workfiles/reader.h"

namespace kvl::contprep {

enum class PairScan { all, near_boxes };

// The nearest approach of contours i < j.
struct Approach {
  bool found = false;  // set by some distance of the scan
  bool foot = false;   // the approach is a foot inside segment (m, m + 1)
  int g = 0;           // 0-based point of contour j nearest to contour i
  int m = 0;           // 0-based first point of the segment of contour i
  float distance = 0.0f;
  float fx = 0.0f, fy = 0.0f;  // the foot when there is one
};

// The approaches of every pair of the store's contours.
class ApproachTable {
 public:
  void reset(int contours);
  int contours() const { return n_; }
  // i < j, both 0-based.
  Approach& at(int i, int j) { return pairs_[static_cast<std::size_t>(i * n_ + j)]; }
  const Approach& at(int i, int j) const { return pairs_[static_cast<std::size_t>(i * n_ + j)]; }

 private:
  int n_ = 0;
  std::vector<Approach> pairs_;
};

// The nearest approaches; every foot inside a segment is handed to `foot`
// in pair order (i, then j ascending; contour numbers from 1).
void nearest_approaches(const ContourStore& store, float d, PairScan scan, ApproachTable& table,
                        const std::function<void(int i, int j, float fx, float fy)>& foot);

// Looks feet up in $TMP/inter.tmp. The merge asks for pairs in the order of
// their records, so the search goes on from where the last one ended and
// starts again from the file's start when the pair is not ahead (or was not
// found ahead): the first record of the pair from the start is found.
class FootLookup {
 public:
  // The foot of contours s < b (from 1); false when the file does not hold
  // it or cannot be read.
  bool find(int s, int b, float& fx, float& fy);
  void close();

 private:
  // The last record read lies at or after the pair's place.
  bool behind(int s, int b) const;

  workfiles::RecordReader reader_;
  int last_i_ = 0, last_j_ = 0;
};

// Writes $TMP/pl.tmp; merged 1 when at least one merge happened, else 0.
void ctpinter(const ContourStore& store, const float& d, int& merged, PairScan scan = PairScan::near_boxes);

inline constexpr const char* kPolylineFile = "pl.tmp";
inline constexpr const char* kFootFile = "inter.tmp";

}  // namespace kvl::contprep
