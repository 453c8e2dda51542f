// Parallel-pass sweep of closed regions: the profiles of $TMP/pk.tmp are cut
// by equally spaced axis-parallel lines into chords, each chord joined along
// its profile to a chord end of the line before where the two belong
// together; the chords go to $TMP/intsec.tmp and the pass linking (optim0)
// orders them into $TMP/pm.tmp.
//
// Files (unformatted sequential, words of 4 bytes):
// - pk.tmp: records x, y, z (REAL); x >= 99990 separates profiles. At most
//   10000 points; more stop the run with "depassement !". A separator
//   starts a new profile only once the current one holds a point and at
//   least 3 points have been read in all. The z of the last point is the z
//   of every result. The file is deleted once the sweep is done (it stays
//   when the run stops).
// - intsec.tmp: per chord, the joining path from the previous line when
//   there is one (the previous line's point, then the profile's vertices
//   up to this chord), the chord's start and end, and a separator
//   (99999, 99999, profile); records x, y (REAL), profile number (INTEGER).
//
// Settled cases:
// - A step of 0 or less, or not a number, and a file without a profile make
//   no passes: flag 0 and no intsec.tmp.
// - A direction other than -1 is taken as 1.
// - An odd crossing count moves the line by 0.01 and tries again, at most
//   10 times; when the move no longer changes the position, or the count
//   stays odd, the line gives no chord. The points are written at the
//   unmoved position.
// - A line without chords leaves no records for the next line to join to,
//   and keeps the direction.
// - The lines end where adding the step no longer moves the position.
#pragma once

#include <vector>

#include "machining/sweeps/work_file.h"

namespace kvl::machining {

// flag: in, margin mode when non-zero; out, 1 when the chords were passed to
// optim0 (which wrote pm.tmp when there was a piece), 0 when there is no
// result. margin: grows the box in margin mode. family: 1 lines of constant
// x in increasing x, any other value lines of constant y in decreasing y.
// pass_mode: 2 or 4 alternate the direction from line to line; passed on.
// step: distance between lines. join_limit: passed on to optim0.
// direction: in, 1 increasing or -1 decreasing along the first line; out,
// the direction after the last line. offset: first line from the box edge.
void intbal(int& flag, const float& margin, const int& family, const int& pass_mode,
            const float& step, const float& join_limit, int& direction, const float& offset);

// ---- Parts of the sweep, also used by tests and fuzz targets -------------

inline constexpr int kSweepMaxPoints = 10000;

struct SweepProfiles {
  std::vector<float> x, y;      // every point, profile after profile
  std::vector<int> last;        // per profile, the index of its last point
  std::vector<float> box;       // per profile: min x, min y, max x, max y
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // all points
  float z = 0;                  // z of the last point read
};

enum class ProfileRead { ok, too_many, bad_record };
// Reads pk.tmp records from the unit to the end of the file.
ProfileRead read_profiles(int unit, SweepProfiles& p);

struct SweepParams {
  bool margin_mode = false;
  float margin = 0;
  int family = 1;
  int pass_mode = 1;
  float step = 0;
  float offset = 0;
  int direction = 1;  // in and out
};
// Sweeps the profiles (with at least one profile and a step above 0),
// writing the chords to `out`; returns the longest chord.
float sweep_profiles(const SweepProfiles& p, SweepParams& params, const WorkFile& out);

}  // namespace kvl::machining
