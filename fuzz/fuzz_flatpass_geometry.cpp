// The flat pass's loop routines on random loops over a random height
// field: the ring offset (decbcl, plain and merge mode), the loops turned to
// their walls (debbcl) and the free runs of boundary segments (bordlib).
// Each ends, keeps within its 20000 points, and gives finite points.
//
// The bytes: a header (offset, distance, flags), then up to 8 height
// rectangles of 5 bytes, then loops of points of 2 bytes (coordinates on a
// grid of 0.25 over -32 .. 32), a 0xFF 0xFF pair ending a loop.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/null_console.h"
#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/pointlist.h"
#include "programs/flatlevel/flatpass/rings.h"
#include "programs/flatlevel/flatpass/walls.h"
#include "testing/flat_heights.h"

namespace {

using namespace kvl::flatlevel;

constexpr int kMaxFuzzPoints = 2000;

float coord(std::uint8_t b) { return (static_cast<float>(b) - 128.0f) * 0.25f; }

void check(const PointList& l) {
  if (l.size() > kListCapacity) __builtin_trap();
  for (int i = 0; i < l.size(); ++i)
    if (!std::isfinite(l.px(i)) || !std::isfinite(l.py(i))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::NullConsole quiet;
  if (size < 4) return 0;
  const float z = 5.0f;
  const float offset = 0.25f * static_cast<float>(data[0] & 31);
  const float d = 0.1f + 0.1f * static_cast<float>(data[1] & 63);
  const bool merge = (data[2] & 1) != 0;
  const int rects = data[3] & 7;
  std::size_t at = 4;

  kvl::testing::FlatHeights field;
  field.floor = (data[2] & 2) != 0 ? z : kNoPart;
  for (int r = 0; r < rects && at + 5 <= size; ++r, at += 5) {
    const float x0 = coord(data[at]), y0 = coord(data[at + 1]);
    const float x1 = x0 + 0.25f * static_cast<float>(data[at + 2] & 63) + 0.25f;
    const float y1 = y0 + 0.25f * static_cast<float>(data[at + 3] & 63) + 0.25f;
    field.rectangle(x0, y0, x1, y1, z - 4.0f + 0.1f * static_cast<float>(data[at + 4]));
  }
  HeightsScope scope(field);

  PointList loops;
  loops.add_break();
  for (; at + 2 <= size && loops.size() < kMaxFuzzPoints; at += 2) {
    if (data[at] == 0xFF && data[at + 1] == 0xFF) {
      loops.add_break();
      continue;
    }
    loops.add(coord(data[at]), coord(data[at + 1]));
  }
  loops.add_break();

  PointList out;
  int status = 0;
  decbcl(merge, d, loops, out, status);
  check(out);
  if (status != kDecbclOk && out.size() != 0) __builtin_trap();

  int c = -1;
  debbcl(loops, z, 0.2f, out, c);
  check(out);
  if (c < 0) __builtin_trap();

  PointList runs;
  for (int i = 0; i + 1 < loops.size() && i < 64; ++i) {
    if (!loops.is_point(i) || !loops.is_point(i + 1)) continue;
    int from_start = 0;
    bordlib(loops, 0, offset, loops.px(i), loops.py(i), loops.px(i + 1), loops.py(i + 1), z, 0.2f, runs, from_start);
    check(runs);
  }
  return 0;
}
