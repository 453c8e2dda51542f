// The leg test of decalcon's chaining, shared with its tests.
#pragma once

#include "machining/offsetting/chain_index.h"

namespace kvl::machining {

// passlib(w, contour, A, B) on the indexed contour x, y: blocked as passlib's
// flag and, with by_angle, angle as passlib's smallest angle with the
// contour. A leg shorter than min(0.1 w, 1), which passlib does not measure,
// carries angle 0: in the retries, where the leg making the smallest angle
// wins, it joins pieces that practically touch.
void chaining_leg(const ChainIndex& contour, const float* x, const float* y, float w,
                  const float* a, const float* b, bool by_angle, int& blocked, float& angle);

}  // namespace kvl::machining
