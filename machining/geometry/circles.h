// Circle constructions in single precision: centres, circle intersections,
// sampling of an arc by chord tolerance and an arc through three points.
// Conventions as in geometry.h (references, kNoPoint for no result).
#pragma once

namespace kvl::machining {

// Centre of the circle of radius |r| through P1 and P2: left of P1->P2 when
// r >= 0, right when r < 0; the midpoint when the points are more than 2|r|
// apart. kNoPoint in both when P1 = P2 (no single centre).
void cercen(const float& x1, const float& y1, const float& x2, const float& y2, const float& r,
            float& xc, float& yc);
// The two intersection points of circles (C1, r1) and (C2, r2), the first to
// the right of C1->C2 when r1 > 0 (to the left when r1 < 0). kNoPoint in all
// four when they do not meet within 0.00001, when the centres coincide or
// when r1 = 0.
void intcer(const float& x1, const float& y1, const float& r1, const float& x2, const float& y2,
            const float& r2, float& xa, float& ya, float& xb, float& yb);
// Points of the arc of the circle (C, r) from P1 to P2 on the far side of
// the chord from C, sampled so that each chord deviates at most tol from the
// circle, within 1 % (the angular step is computed in single precision): P1,
// the kept samples from the one nearest P1 onward, P2. When r < tol, tol
// becomes r. Only P1 and P2
// when the centre is on the line P1P2, when r <= 0 or tol <= 0, or when the
// tolerance is too fine to step in single precision. X, Y hold 1001 points.
void cerseg(float& tol, const float& xc, const float& yc, const float& r, const float& x1,
            const float& y1, const float& x2, const float& y2, int& n, float* x, float* y);
// Eleven points of an arc from C back to A in the plane of A, B, C, tangent
// to AB at A, radius r = max((p^2 + q^2) / 2|q|, p + 0.5) with p, q the
// coordinates of C along AB and across it. flag 1 (failure, n = 1 and a
// point at the origin) when |AB| <= 0.0000001 or A, B, C are aligned within
// 0.0000001. X, Y, Z hold 11 points.
void arc3p(const float& ax, const float& ay, const float& az, const float& bx, const float& by,
           const float& bz, const float& cx, const float& cy, const float& cz, int& n, float* x,
           float* y, float* z, float& r, int& flag);

}  // namespace kvl::machining
