/*
 * Turns a profile file into one flat point list with start indices, then cuts those profiles to a
 * Z band and hands the pieces to the point store. load_profiles must have filled Profiles before
 * clip_band runs; clip_band passes each profile to clip_profile, which feeds points and crossings
 * in path order to a ClipBuilder. Store numbers restart at 1 with each clip_band call, so one band
 * must be used up before the next is clipped.
 */
#include "programs/bandsweep/profiles.h"

#include <string>

#include "programs/bandsweep/pointstore.h"
#include "programs/workfiles/reader.h"

namespace kvl::bandsweep {

namespace {

using workfiles::Next;
using workfiles::Outcome;

// Builds one clipped profile: the points kept and the markers between runs
// of points left out.
class ClipBuilder {
 public:
  ClipBuilder(float section_x, std::vector<ProfilePoint>& out) : x_(section_x), out_(out) { out_.clear(); }

  void keep(float x, float y, float z) {
    // The marker is written only once a kept point follows, so a trailing run leaves none; the
    // empty check drops the one for a leading run.
    if (outside_ && !out_.empty()) out_.push_back({x_, outside_y_, kMarkerZ});
    outside_ = false;
    out_.push_back({x, y, z});
  }
  void crossing(float y, float z) { keep(x_, y, z); }
  void leave(const ProfilePoint& p) {
    if (outside_) return;
    outside_ = true;
    outside_y_ = p.y;
  }

 private:
  float x_;
  std::vector<ProfilePoint>& out_;
  bool outside_ = false;  // a run of points left out is open
  float outside_y_ = 0.0f;
};

// Where the segment p -> q meets z = bound, as (y, bound).
float crossing_y(const ProfilePoint& p, const ProfilePoint& q, float bound) {
  // The callers pass ends on different sides of the bound, so the two z differ and the division is
  // defined. For y 0 to 1, z 1 to 5 and bound 2, t is 0.25 and so is the y.
  const float t = (bound - p.z) / (q.z - p.z);
  return p.y + t * (q.y - p.y);
}

}  // namespace

Outcome load_profiles(std::string_view name, Profiles& profiles) {
  profiles = Profiles{};
  workfiles::RecordReader reader;
  if (!reader.open(name)) return Outcome::missing();
  const Next header = reader.next_finite(profiles.h1, profiles.h2);
  if (header == Next::end) return Outcome::fail(workfiles::cannot_be_read(reader.file(), 1));
  if (header == Next::failed) return reader.outcome();
  bool open_profile = false;
  for (;;) {
    ProfilePoint p;
    const Next n = reader.next_finite(p.x, p.y, p.z);
    if (n == Next::end) break;
    if (n == Next::failed) return reader.outcome();
    if (p.x >= kSeparatorX) {
      // The next point opens the profile, so separators in a row or at the end make no empty one.
      open_profile = false;
      continue;
    }
    if (!open_profile) {
      profiles.starts.push_back(static_cast<int>(profiles.points.size()));
      open_profile = true;
    }
    profiles.points.push_back(p);
    if (p.z <= kNotCutting) {
      if (!profiles.any_point || p.z < profiles.z_low) profiles.z_low = p.z;
      if (!profiles.any_point || p.z > profiles.z_high) profiles.z_high = p.z;
      profiles.any_point = true;
    }
  }
  // The closing entry gives the last profile an end too; without points starts stays empty and
  // count() is 0.
  if (!profiles.starts.empty()) profiles.starts.push_back(static_cast<int>(profiles.points.size()));
  return Outcome::ok();
}

void clip_profile(const ProfilePoint* points, int count, float lower, float upper, bool alternative,
                  std::vector<ProfilePoint>& out) {
  ClipBuilder clip(count > 0 ? points[0].x : 0.0f, out);
  auto inside = [&](const ProfilePoint& p) { return p.z <= kNotCutting && p.z >= lower && p.z <= upper; };
  for (int i = 0; i < count; ++i) {
    const ProfilePoint& p = points[i];
    if (inside(p))
      clip.keep(p.x, p.y, p.z);
    else
      clip.leave(p);
    if (alternative || i + 1 == count) continue;
    // The crossings of the segment to the next point, in order along it.
    const ProfilePoint& q = points[i + 1];
    // With lower above upper no point is inside, yet a segment could still seem to cross both
    // bounds; this test keeps such a band empty.
    if (p.z > kNotCutting || q.z > kNotCutting || !(lower <= upper)) continue;
    const bool p_in = inside(p), q_in = inside(q);
    if (p_in && q_in) continue;
    if (!p_in && !q_in && ((p.z > upper) == (q.z > upper))) continue;  // both beyond the same bound
    // A crossing where an end inside lies on the bound is that end itself;
    // a band of no height is crossed once.
    const float entry = p.z > upper ? upper : lower;
    const float exit = q.z > upper ? upper : lower;
    // The entry must come before the exit: its keep() closes the run that p opened, and q starts a
    // new run on the next turn.
    if (!p_in && !(q_in && q.z == entry)) clip.crossing(crossing_y(p, q, entry), entry);
    if (!q_in && !(p_in && p.z == exit) && !(!p_in && exit == entry)) clip.crossing(crossing_y(p, q, exit), exit);
  }
}

Outcome clip_band(const Profiles& profiles, float lower, float upper, bool alternative, BandPieces& band) {
  band.first.clear();
  band.last.clear();
  band.points = 0;
  std::vector<ProfilePoint> piece;
  for (int k = 0; k < profiles.count(); ++k) {
    const int from = profiles.starts[static_cast<std::size_t>(k)];
    const int to = profiles.starts[static_cast<std::size_t>(k) + 1];
    clip_profile(profiles.points.data() + from, to - from, lower, upper, alternative, piece);
    if (piece.empty()) continue;
    if (band.count() == kMaxPieces) return Outcome::fail("outil.usi: more than 50000 pieces in a band");
    // Pieces of 3 and 2 points get first 1, 4 and last 3, 5.
    band.first.push_back(band.points + 1);
    for (const ProfilePoint& p : piece) {
      const int i = ++band.points;
      ecrpt(i, p.x, p.y, p.z, 0);
    }
    band.last.push_back(band.points);
  }
  return Outcome::ok();
}

}  // namespace kvl::bandsweep
