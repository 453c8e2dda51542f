// cerseg for the corner arcs of an offset: the same points, bit for bit,
// from looking only at the circle's samples that can lie near P1. cerseg
// walks a whole turn of samples for every corner; a contour of thousands of
// gentle corners keeps almost none of them.
#pragma once

namespace kvl::machining {

// Exactly cerseg(tol, xc, yc, r, x1, y1, x2, y2, n, x, y). X, Y hold 1001
// points.
void corner_arc(float& tol, const float& xc, const float& yc, const float& r, const float& x1,
                const float& y1, const float& x2, const float& y2, int& n, float* x, float* y);

}  // namespace kvl::machining
