// The tool's contact profiles and their clipping to a Z band.
//
// $TMP/outil.usi is an unformatted sequential file (the framing of the work
// files, platform/units.h), laid out like contprep's c0:
//   record 1      two floats: h1, the Z offset of the profiles, and a
//                 second value that only goes to record 1 of kvlfin.res
//   then          records x, y, z (floats); a record with x >= 99990
//                 separates two profiles
// Each profile is one section at constant x, its points in order along y.
// The Z range is taken over the points only: separators and points with z
// above 90000 are left out. Every value must be a finite number; a record
// that is cut short, holds fewer words or is not finite cannot be read.
//
// Clipping to the band lower <= z <= upper gives one piece per profile that
// has at least one point in the band, the pieces in profile order and the
// points of a piece in profile order:
// - the ordinary clipping keeps the points inside the band and, where the
//   profile crosses a bound between two points, inserts the crossing, found
//   by linear interpolation in (y, z) (its z is the bound, its x the
//   section's); a segment that passes through the whole band gives both of
//   its crossings;
// - the alternative clipping (tool parameter 28 = 201) keeps the profile's
//   own points only;
// - in both, each run of points outside the band becomes one marker point
//   (the section's x, the y of the first point left out, z = 99999), and a
//   piece neither starts nor ends with a marker. A point with z above 90000
//   is never in a band, and no crossing is interpolated towards it.
// The section's x is the x of the profile's first point. The clipped points
// go to the point store (pointstore.h) from number 1 for each band, with
// the flag 0; piece k holds the points first[k] to last[k]. More than 50000
// pieces in a band stop the run with "outil.usi: more than 50000 pieces in
// a band".
#pragma once

#include <string_view>
#include <vector>

#include "programs/workfiles/stops.h"

namespace kvl::bandsweep {

inline constexpr const char* kProfileName = "$TMP/outil.usi";
inline constexpr float kSeparatorX = 99990.0f;
inline constexpr float kNotCutting = 90000.0f;  // z above: not a cutting point
inline constexpr float kMarkerZ = 99999.0f;
inline constexpr int kMaxPieces = 50000;

struct ProfilePoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Profiles {
  float h1 = 0.0f;  // the header of outil.usi
  float h2 = 0.0f;
  std::vector<ProfilePoint> points;
  std::vector<int> starts;  // profile k: points[starts[k]] up to points[starts[k + 1]]
  bool any_point = false;   // a point counted in the Z range
  float z_low = 0.0f;       // the Z range of those points
  float z_high = 0.0f;

  int count() const { return starts.empty() ? 0 : static_cast<int>(starts.size()) - 1; }
};

// Reads the profile file; absent when it does not open. An empty file, or
// one without its header, cannot be read (record 1).
workfiles::Outcome load_profiles(std::string_view name, Profiles& profiles);

// One profile clipped to the band: its pieces' points appended to `out`
// (emptied first), empty when no point of it is in the band.
void clip_profile(const ProfilePoint* points, int count, float lower, float upper, bool alternative,
                  std::vector<ProfilePoint>& out);

struct BandPieces {
  std::vector<int> first;  // point numbers in the store
  std::vector<int> last;
  int points = 0;

  int count() const { return static_cast<int>(first.size()); }
};

// Clips every profile to the band and stores the pieces; fails when there
// would be more than kMaxPieces pieces.
workfiles::Outcome clip_band(const Profiles& profiles, float lower, float upper, bool alternative, BandPieces& band);

}  // namespace kvl::bandsweep
