#include "machining/partmodel/partboxes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "machining/partmodel/basefiles.h"
#include "machining/partmodel/partbase.h"
#include "machining/partmodel/pointbases.h"
#include "machining/partmodel/transform.h"
#include "platform/saturate.h"
#include "support/frames/reperes.h"

namespace kvl::machining {

namespace {

constexpr int kVisuBase = 8;
constexpr int kFaceBase = 11;
constexpr int kGridBlock = 1;
constexpr int kLeftOutValue6 = 3;

using Record = float[kPartBaseValues];

int nearest(float v) { return platform::saturating_nearest(v); }

bool in_use(const Record& r) { return nearest(r[2]) == 1; }
bool left_out(const Record& r, int mode) { return mode == 1 && nearest(r[5]) == kLeftOutValue6; }

bool pen_up(const float* p) { return p[0] >= kPenUp || p[2] >= kPenUp; }

// Reads the records of one entity's run in a point base in order, never past
// the base's count.
class RunReader {
 public:
  RunReader(int b, int start) : f_(base_open(b) ? base_file(b) : nullptr), pos_(start) {}
  // The next record, false at the count or when it cannot be read.
  bool next(float* p) {
    if (f_ == nullptr || pos_ < 1 || pos_ > f_->count) return false;
    return read_values(*f_, pos_++, 3, p) == 0;
  }

 private:
  const BaseFile* f_;
  int pos_;
};

// Adds a point of the part frame, mapped into the calculation frame.
void merge_point(const float* p, float* box) {
  if (pen_up(p)) return;
  float q[3];
  int status = 0;
  support::frame_point(support::kSlotCad, p, q, status);
  boitmrg(q[0], q[1], q[2], box);
}

// Merges n points of the run (fewer when it ends first): false when it ended.
bool merge_points(RunReader& run, std::int64_t n, float* box) {
  float p[3];
  for (std::int64_t i = 0; i < n; ++i) {
    if (!run.next(p)) return false;
    merge_point(p, box);
  }
  return true;
}

// A run of base 8: points up to the next separator.
void merge_visu_run(int start, float* box) {
  RunReader run(kVisuBase, start);
  float p[3];
  while (run.next(p) && p[0] != kSeparator) merge_point(p, box);
}

// A run of base 11: blocks until a block record holds the separator. A grid
// block is a record (nu, nv) and nu x nv points; any other block is a
// series of groups, each a record (n) and n points, ended by a group of 0.
void merge_face_run(int start, float* box) {
  RunReader run(kFaceBase, start);
  float r[3];
  while (run.next(r) && r[0] != kSeparator) {
    if (nearest(r[0]) == kGridBlock) {
      if (!run.next(r) || r[0] == kSeparator) return;
      const std::int64_t points =
          std::max(0, nearest(r[0])) * static_cast<std::int64_t>(std::max(0, nearest(r[1])));
      if (!merge_points(run, points, box)) return;
      continue;
    }
    for (;;) {
      if (!run.next(r) || r[0] == kSeparator) return;
      const int n = nearest(r[0]);
      if (n <= 0) break;
      if (!merge_points(run, n, box)) return;
    }
  }
}

void merge_entity(const Record& r, float* box) {
  const int visu = nearest(r[kVisuBase - 1]);
  const int face = nearest(r[kFaceBase - 1]);
  if (visu > 0) merge_visu_run(visu, box);
  if (face > 0) merge_face_run(face, box);
}

bool entity_record(int k, Record& r) {
  int status = 0;
  lirbase(k, r, status);
  return status == 0;
}

}  // namespace

void boitdim(const int& mode, float* box) {
  float merged[6];
  empty_box(merged);
  Record r;
  const int last = part_open() ? gbpiece_cmn.last : 0;
  for (int k = kFirstEntity; k <= last; ++k) {
    if (!entity_record(k, r)) break;
    if (!in_use(r) || nearest(r[7]) == 0 || left_out(r, mode)) continue;
    float dim[6];
    int status = 0;
    lirdim(k, dim, status);
    if (status != 0 || std::fabs(dim[0]) > kEmptyBoxMark) continue;
    float mapped[6];
    boitrep(dim, mapped, support::kSlotCad);
    boitmrg(mapped[0], mapped[2], mapped[4], merged);
    boitmrg(mapped[1], mapped[3], mapped[5], merged);
  }
  std::copy(merged, merged + 6, box);
  ferpiece();
  int status = 0;
  ferdim(status);
}

void boitsurf(const int& mode, float* box) {
  float merged[6];
  empty_box(merged, kSurfaceBoxExtent);
  Record r;
  const int last = part_open() ? gbpiece_cmn.last : 0;
  for (int k = kFirstEntity; k <= last; ++k) {
    if (!entity_record(k, r)) break;
    if (platform::saturating_int(r[2]) != 1 || left_out(r, mode)) continue;
    merge_entity(r, merged);
  }
  std::copy(merged, merged + 6, box);
  ferbases();
}

void boitent(const int& entity, float* box) {
  float merged[6];
  empty_box(merged, kSurfaceBoxExtent);
  Record r;
  if (entity >= kFirstEntity && entity_record(entity, r)) merge_entity(r, merged);
  std::copy(merged, merged + 6, box);
  ferbases();
}

void bornval7(float& vmin, float& vmax) {
  float lo = kValue7Extent, hi = -kValue7Extent;
  Record r;
  const int last = part_open() ? gbpiece_cmn.last : 0;
  for (int k = kFirstEntity; k <= last; ++k) {
    if (!entity_record(k, r)) break;
    if (!in_use(r) || nearest(r[5]) == kLeftOutValue6 || nearest(r[7]) == 0) continue;
    lo = std::min(lo, r[6]);
    hi = std::max(hi, r[6]);
  }
  vmin = lo;
  vmax = hi;
}

}  // namespace kvl::machining
