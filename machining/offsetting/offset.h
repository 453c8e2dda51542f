// Offsetting of closed planar contours by a distance, always to the left of
// the direction of travel: a counter-clockwise contour (y up) goes inward, a
// clockwise one outward, so pockets are given counter-clockwise with their
// islands clockwise. cur11s offsets a set of contours (outer boundaries and
// islands in one point list), decalcon one contour; nettcon (cleanup.h)
// removes what the offsets of different contours cut from each other.
//
// Conventions as in geometry.h: references, arrays from their first element,
// single precision. Input contours end at a point whose x is kAbsent or more;
// output contours are closed (last point = first) and each is followed by the
// separator (kNoPoint, kNoPoint), except that cur11s returns a result of one
// piece as its points alone. Tolerances: arc chords 0.01 (lowered to the
// distance when that is smaller), turning sense 0.2, closing gap 0.2,
// duplicates 0.001 (accumulation) and 0.01 (candidates).
//
// Capacities: 20000 points in an input contour and in the accumulated
// result, 20000 raw offset points (more than 19950 after a segment fails),
// 500 pieces. Reaching one gives status 1 and an empty result; nothing is
// ever written past a capacity.
//
// Decided here where the routines' description leaves it open:
// - A contour for which decalcon ends with status 1 or 3 contributes
//   nothing (decalcon gives NOUT = 0). cur11s goes on with the others and
//   returns the first such status with what it accumulated, so that a
//   failed contour never passes for a clean offset; a failed outer boundary
//   (sense 1) empties the result, as one that vanishes does.
// - decalcon's candidate list holds at most `capacity` points (the output
//   capacity, 20000 for cur11s); one more gives status 1.
// - A corner arc that would take the raw curve past 20000 points gives
//   status 1 before any of it is stored.
// - In the chaining of decalcon's retries, where the leg making the
//   smallest angle with the contour wins, a leg too short for passlib to
//   measure counts as angle 0: it joins pieces that practically touch.
//
// Mended where the description is at fault:
// - cur11s tests a piece's size (more than four points) before it looks at
//   the piece's segments for a closing loop, so a piece of one or two points
//   is never read before its start.
// - decalcon with D <= 0 gives NOUT = 0 and status 0 instead of leaving them.
// - decalcon makes no corner arc towards a degenerate segment (its ends are
//   kNoPoint), and judges a corner against the last segment that had
//   length, so that near-duplicate points (closer than 0.00001) neither
//   sample an arc towards a point that does not exist nor drop the arc of
//   the corner they sit on.
// - decalcon passes over a spike as over a degenerate segment: a segment
//   shorter than 0.01 that turns back on the last one with length (a point
//   repeated a little behind itself). Its two corners of nearly 180 degrees
//   take no arc, so the corner it sits on would lose its arc and the offset
//   would fail there at every distance tried.
// - cur11s keeps an accumulated piece closed: when its closing point goes as
//   a duplicate (within 0.001) of the point before it, that point becomes
//   the first point again, so the piece ends on its start exactly.
// - passlib's band is max(w - 0.02, 0) wide: below 0.02 a band of
//   |w - 0.02| would reach past the leg's own distance from the contour and
//   block every leg, breaking each offset into one-point contours.
//
// Distances below about 0.01 stay outside what these tolerances can serve:
// candidates within 0.01 of each other merge and legs within intseg's 0.002
// of a contour's end count as crossing it, so such an offset may come back
// in pieces.
//
// Speed: the inside, near and band tests run on a box hierarchy of the
// contour (chain_index.h) and corner arcs look only at the samples near
// their start (arc.h); both give the plain routines' results bit for bit.
#pragma once

namespace kvl::machining {

inline constexpr int kOffsetCapacity = 20000;  // points of a contour, a result

// Offsets the contours of X(1..N) (each ended by a separator; a contour not
// followed by one is ignored) by D. XO, YO hold 20000 points. IERR: 0, 1 a
// capacity, 2 a contour open by 0.2 or more, 3 a contour that no distance up
// to D + 1.05 could offset, 4 the clean-up failed on both passes.
void cur11s(const float& d, const int& n, const float* x, const float* y, int& nout, float* xo,
            float* yo, int& ierr);

// Offsets the contour P(1..NP) by D on its left: sense s 1 keeps points
// inside the contour, -1 outside, any other value makes no side test.
// Retries at D + 0.05, then at + 0.2 steps up to D + 1.05 with the contour
// thinned in place (X, Y and NP change). XO, YO hold `capacity` points.
// IERR 0, 1 (a capacity) or 3 (no attempt closed); NOUT = 0 unless 0.
void decalcon(const int& s, const float& d, int& np, float* x, float* y, int& nout, float* xo,
              float* yo, int& ierr, const int& capacity = kOffsetCapacity);

// near = 1 and (xn, yn) the contour point (perpendicular foot or segment
// start) when P lies nearer than s - 1.2 tol to the contour; else near = 0
// and (10000000, 10000000).
void ptpres(const float& tol, const int& np, const float* x, const float* y, const float& px,
            const float& py, const float& s, int& near, float& xn, float& yn);

// flag 1 when the band of half-width w - 0.02 around leg AB meets the
// contour (a crossing of its long sides, or a contour vertex inside it).
// While it is free, angle becomes the smallest angle between AB and a
// contour segment (starting from 100). A leg shorter than min(0.1 w, 1) is
// free and leaves angle unchanged.
void passlib(int& flag, const float& w, const int& np, const float* x, const float* y,
             const float* a, const float* b, float& angle);

// flag 1 when candidate I (from 1) of the n candidates lies within 0.05 of
// one of the k legs before it (wrapping round to the end of the list while
// I < k). Nothing is tested for I = 1, I = n or n < 5.
void ptrevu(const int& n, const int& k, const float* x, const float* y, const int& i, int& flag);

// The contour thinned by filtpts at chord tolerance 0.2 with zero heights.
// XO, YO hold NP + 1 points.
void filtcon(const int& np, const float* x, const float* y, int& nout, float* xo, float* yo);

// Copy of N points; NOUT = N.
void copcon(const int& n, const float* xs, const float* ys, int& nout, float* xd, float* yd);

}  // namespace kvl::machining
