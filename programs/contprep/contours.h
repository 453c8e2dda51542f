// The contour store of one (level, zone) file and its reader, and the walk
// over the zone files of the levels.
//
// Contour files ($TMP/pm<L>.<Z>, and $TMP/pl.tmp that the bridging writes)
// hold records x, y and a third word that is not used here. A record with
// x >= 99990 is a break: it starts a new contour when at least two points
// have been read so far and the current contour is not empty; otherwise it
// is ignored (so a first contour of one point runs on into the next one).
// Every other record is a point. An empty last contour is dropped.
//
// Limits, checked before anything is rewritten from the file: at most
// 10000 points ("ctp nb > 10000 !") and 499 contours ("ctp nc > 499 !", the
// capacity of the bridge tables). x and y must be finite numbers; the third
// word is not looked at.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/workfiles/readers.h"
#include "programs/workfiles/stops.h"

namespace kvl::contprep {

inline constexpr int kMaxContourPoints = 10000;
inline constexpr int kMaxContours = 499;
inline constexpr const char* kTooManyPoints = "ctp nb > 10000 !";
inline constexpr const char* kTooManyContours = "ctp nc > 499 !";

// The contours of one file: points in order, contour after contour.
struct ContourStore {
  std::vector<float> x, y;
  // Per contour, the index (from 1) of its last point: contour k (from 1)
  // runs from point ends[k - 2] + 1 (point 1 for the first) to ends[k - 1].
  std::vector<int> ends;

  int count() const { return static_cast<int>(ends.size()); }
  // 0-based index of the first and last point of contour k (from 0).
  int first(int k) const { return k == 0 ? 0 : ends[static_cast<std::size_t>(k - 1)]; }
  int last(int k) const { return ends[static_cast<std::size_t>(k)] - 1; }
  void clear() {
    x.clear();
    y.clear();
    ends.clear();
  }
};

// Reads the contour file (a system name, "$TMP/pm1.1") into the store:
// done, absent when it does not open, or failed with the stop's text.
workfiles::Outcome load_contours(std::string_view name, ContourStore& store);
// The same, stopping on failure; a file that does not open stops with
// "<name>: record 1 cannot be read" (the callers have seen it exist).
void read_contours(std::string_view name, ContourStore& store);

// The name of a zone file, "$TMP/pm<L>.<Z>".
std::string zone_file(int level, int zone);

// The walk over the zone files: for each level from 1 to the count whose
// zone 1 file exists, the progress bar shows the level, and the zones
// 1, 2, ... 99 are visited in turn until the first whose file does not
// exist. The bar is started with (count, 0) first.
void walk_zone_files(const workfiles::LevelTable& levels,
                     const std::function<void(int level, int zone, const std::string& name)>& visit);

}  // namespace kvl::contprep
