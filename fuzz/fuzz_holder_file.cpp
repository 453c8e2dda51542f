// Tool-holder files of any content: every reading operation returns, frees
// what it does not hand over, and hands over arrays of its count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_file.h"
#include "platform/heap.h"
#include "support/frames/holder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl;
  static const fuzz::ScratchFile scratch("holder");
  if (!scratch.write(data, size)) return 0;
  const char* path = scratch.path().c_str();
  int number = 0;
  support::hold_has(path, &number);
  float a, b;
  support::hold_pair(path, &a, &b, 2.0f);
  support::HoldPoint* points = nullptr;
  int count = 0;
  if (support::hold_points(path, &points, &count, 0.5f) == 1) {
    float sum = 0;
    for (int i = 0; i < count; ++i) sum += points[i].x + points[i].y;  // touches every point
    if (count < 1) std::abort();
    (void)sum;
  }
  platform::heap_free(points);
  return 0;
}
