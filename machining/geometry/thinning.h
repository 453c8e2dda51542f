// Thinning of a 3D point chain: a cheap pre-merge of nearly straight points,
// then a chord test that keeps every point a removed point would deviate
// from by more than the tolerance. Separators (x of kAbsent or more) and
// their neighbours always survive.
#pragma once

namespace kvl::machining {

// The chain thinned to m points: pre-merge with angle 0.005, then, when
// tol >= 0.01 and more than 2 points remain, the chord test with tolerance
// tol on the pre-merged chain. When the pre-merge leaves 5000 points or more,
// the chord test runs on the input chain itself instead, each chord spanning
// at most 4999 points, so that every removed point lies within tol of its
// chord whatever the chain's length (below 0.01 the pre-merge is the result).
// The last input point always ends the result. XO, YO, ZO hold n + 1 points
// and may be the input arrays.
void filtpts(const float& tol, const int& n, const float* x, const float* y, const float* z,
             int& m, float* xo, float* yo, float* zo);
// Pre-merge with angle a: a point is dropped when the chain turns by less
// than max(a, 0.0001) there (a reversal counts as straight, a zero-length
// step as no turn), until half the dropped turns add up to 0.005. When the
// result reaches 9999 points the pass restarts with the angle doubled, as
// long as the angle is not beyond pi/2. XO, YO, ZO hold n points.
void filtang(const float& a, const int& n, const float* x, const float* y, const float* z, int& m,
             float* xo, float* yo, float* zo);

}  // namespace kvl::machining
