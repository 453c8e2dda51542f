/*
 * Sends each part-model query through one process-wide set of functions, which starts as the
 * library's and can be replaced one by one. The library versions size a buffer from the segment
 * and the step before the call, since the library writes into plain arrays. highest_along builds
 * on the same path: it asks for a profile through the active projsegb and takes the maximum. The
 * buffers are kept between calls and shared, so queries must not run at the same time.
 */
#include "programs/roughing/part_queries.h"

#include <utility>

#include "machining/geometry/geometry.h"
#include "machining/partmodel/toolheight.h"
#include "programs/roughing/detours.h"

namespace kvl::levrough {

namespace {

constexpr float kProfileSteps = 100.0f;  // highest_along: 1/100 of the hop
constexpr int kMaxProfilePoints = 10000000;  // a profile longer than this reads as none

// Room for the points of a profile of the segment at the step: the
// library's pieces of at most 100 length units, each walked in steps.
int profile_room(float x1, float y1, float x2, float y2, float step) {
  float length = 0.0f;
  machining::dist3(x1, y1, 0.0f, x2, y2, 0.0f, length);
  // Counts a step of 0 as 1, matching what the library walks with.
  const double s = step > 0.0f ? step : 1.0;
  // One point per step, one more per 100 units for the piece ends, and 8 spare: length 250 at step
  // 0.5 gives 500 + 2.5 + 8 = 510.5, so room for 510 points.
  const double room = static_cast<double>(length) / s + static_cast<double>(length) / 100.0 + 8.0;
  // Compared as a double first, because converting a value beyond the int range is undefined.
  return room < kMaxProfilePoints ? static_cast<int>(room) : kMaxProfilePoints;
}

std::vector<float>& library_work() {
  static std::vector<float>* work = new std::vector<float>;  // process lifetime, never destroyed
  return *work;
}

PartQueries library_queries() {
  PartQueries q;
  q.zpoint = [](float x, float y, float e, float& z, int& flag) { machining::zpoint(x, y, e, z, flag); };
  q.projsegb = [](float x1, float y1, float x2, float y2, float e, float& step, std::vector<float>& xyz) {
    const int room = profile_room(x1, y1, x2, y2, step);
    xyz.resize(3 * static_cast<std::size_t>(room));
    int n = 0;
    machining::projsegb(x1, y1, x2, y2, e, step, xyz.data(), room, n);
    // Cuts the buffer to the n points reported; with n still 0 the profile is empty.
    xyz.resize(3 * static_cast<std::size_t>(n));
  };
  q.projpts = [](float x1, float y1, float x2, float y2, float& zmax, float zdef, float e, float& step) {
    const int room = profile_room(x1, y1, x2, y2, step);
    std::vector<float>& work = library_work();
    work.resize(3 * static_cast<std::size_t>(room));
    machining::projpts(x1, y1, x2, y2, zmax, zdef, e, step, work.data(), room);
  };
  return q;
}

struct QueryState {
  PartQueries active = library_queries();
  std::vector<float> work;  // highest_along's profile
};
QueryState& state() {
  static QueryState* s = new QueryState;  // process lifetime, never destroyed
  return *s;
}

}  // namespace

void set_part_queries(PartQueries queries) {
  // A fresh set, so its functions can be moved from wherever the caller's are empty.
  PartQueries lib = library_queries();
  QueryState& s = state();
  s.active.zpoint = queries.zpoint ? std::move(queries.zpoint) : std::move(lib.zpoint);
  s.active.projsegb = queries.projsegb ? std::move(queries.projsegb) : std::move(lib.projsegb);
  s.active.projpts = queries.projpts ? std::move(queries.projpts) : std::move(lib.projpts);
}

void reset_part_queries() { state().active = library_queries(); }

PartQueries library_part_queries() { return library_queries(); }

void part_zpoint(float x, float y, float e, float& z, int& flag) { state().active.zpoint(x, y, e, z, flag); }

void part_projsegb(float x1, float y1, float x2, float y2, float e, float& step, std::vector<float>& xyz) {
  // Emptied first, so a replacement that appends its points does not add to an earlier profile.
  xyz.clear();
  state().active.projsegb(x1, y1, x2, y2, e, step, xyz);
}

void part_projpts(float x1, float y1, float x2, float y2, float& zmax, float zdef, float e, float& step) {
  state().active.projpts(x1, y1, x2, y2, zmax, zdef, e, step);
}

float highest_along(float x1, float y1, float x2, float y2) {
  float length = 0.0f;
  machining::dist3(x1, y1, 0.0f, x2, y2, 0.0f, length);
  // Ends that coincide give a step of 0, which the query takes as 1.
  float step = length / kProfileSteps;
  std::vector<float>& pts = state().work;
  part_projsegb(x1, y1, x2, y2, 0.0f, step, pts);
  float z = 0.0f;
  zmaxpts(pts.data(), static_cast<int>(pts.size() / 3), z);
  return z;
}

}  // namespace kvl::levrough
