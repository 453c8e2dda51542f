// Elementary plane and space geometry in single precision: distances, sides,
// projections, areas, parallels, angles and the subdivision of segments.
//
// Every argument is a reference (arrays a pointer to their first element);
// inputs are read before any output is written, so an output may share a
// variable with an input. A routine that cannot produce a point, a length or
// an angle returns kNoPoint (99999) in it; callers take any x of kAbsent
// (99990) or more as no point. Point lists use an x of kAbsent or more as a
// pen-up separator between sub-lists, and the library writes kNoPoint there.
#pragma once

namespace kvl::machining {

inline constexpr float kNoPoint = 99999.0f;  // failure value and written separator
inline constexpr float kAbsent = 99990.0f;   // x from which a point is a separator

// Euclidean distance between two 3D points.
void dist3(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
           const float& z2, float& d);
// Distance from P to the line AB; kNoPoint when A = B.
void distdr(const float& px, const float& py, const float& pz, const float& ax, const float& ay,
            const float& az, const float& bx, const float& by, const float& bz, float& d);
// Distance between the lines P1P2 and P3P4; kNoPoint when they are parallel
// (zero cross product of their directions).
void distdd(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
            const float& z2, const float& x3, const float& y3, const float& z3, const float& x4,
            const float& y4, const float& z4, float& d);
// Side of P relative to the directed line 1->2: 1 left, -1 right, 0 exactly on it.
void cote2(const float& x1, const float& y1, const float& x2, const float& y2, const float& px,
           const float& py, int& s);
// Sign of (P2 - P1) x (P4 - P3): 1 when the second direction turns left, -1
// right, 0 when the cross product's magnitude is below 0.0001.
void cote4(const float& x1, const float& y1, const float& x2, const float& y2, const float& x3,
           const float& y3, const float& x4, const float& y4, int& s);
// u = R1.P, v = R2.P, w = R3.P for P = (x, y, z). n is the rows' declared
// length; the products use their first three components.
void matvec(const float& x, const float& y, const float& z, float& u, float& v, float& w,
            const int& n, const float* r1, const float* r2, const float* r3);
// Chord of a circle of radius r at depth h: 2r sqrt(1 - (1 - h/r)^2) when
// r > 0, else 0. A depth outside 0..2r has no chord and gives 0.
void cordeb(const float& r, const float& h, float& c);
// Points A, ..., B at equal spacing: k = int(|AB| / step) steps (at most
// 1000), so each step is at least `step`; only A and B when step < 0.000001,
// |AB| < 0.0001 or k <= 2. X, Y, Z hold 1001 points.
void decoup(const float* a, const float* b, const float& step, int& n, float* x, float* y,
            float* z);
// The two points of the circle of radius r around P on the line x = c
// (mode 1: o1, o2 = py +- sqrt(r^2 - (px - c)^2)) or y = c (other modes:
// o1, o2 = px +- sqrt(r^2 - (py - c)^2)); kNoPoint in both when the line
// misses the circle.
void cerdroit(const int& mode, const float& r, const float& px, const float& py, const float& c,
              float& o1, float& o2);
// Perpendicular foot F = A + t (B - A) of P on segment AB. flag 1 when
// |B - A|^2 > 0.0000001 and 0 <= t <= 1; otherwise flag 0 and the outputs
// hold B - A.
void projseg(int& flag, const float& px, const float& py, const float& pz, const float* a,
             const float* b, float& fx, float& fy, float& fz);
// Signed area of the triangle P1 P2 P3: positive when it turns left.
void aire2(const float& x1, const float& y1, const float& x2, const float& y2, const float& x3,
           const float& y3, float& a);
// Absolute value of the determinant of three 3-vectors (n as in matvec).
void det3(const int& n, const float* v1, const float* v2, const float* v3, float& d);
// (P1 + k P2) / (1 + k); kNoPoint in both when |k + 1| <= 0.00001.
void ptrapp(const float& x1, const float& y1, const float& x2, const float& y2, const float& k,
            float& xo, float& yo);
// The point at distance L beyond P1 (mode 1) or beyond P2 (other modes) on
// the line P1P2; the end itself when L < 0.00001; kNoPoint when
// |P1P2| < 0.00001 (and L is not below 0.00001).
void prolong(const float& x1, const float& y1, const float& x2, const float& y2, const float& len,
             const int& mode, float& xo, float& yo);
// Parallel to P1P2 at distance |d|: on the left of P1->P2 when side > 0, on
// the right otherwise; d = 0 gives the segment itself. kNoPoint in all four
// when |P1P2| < 0.00001.
void decal2(const int& side, const float& x1, const float& y1, const float& x2, const float& y2,
            const float& d, float& xa, float& ya, float& xb, float& yb);
// Angle between P2 - P1 and P4 - P3 folded to 0..pi/2 (opposite vectors give
// 0); kNoPoint when either vector has zero length.
void angvec(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
            const float& z2, const float& x3, const float& y3, const float& z3, const float& x4,
            const float& y4, const float& z4, float& a);
// Cross product (P2 - P1) x (P4 - P3).
void prodvec(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
             const float& z2, const float& x3, const float& y3, const float& z3, const float& x4,
             const float& y4, const float& z4, float& cx, float& cy, float& cz);
// Shortest chain from point 1 to point n (n <= 300, else the program stops
// with " n > 300"). Edge thresholds t = a, a + s, ... up to b with
// s = max(|b - a| / 4, 0.2); two points are joined when their distance is at
// most t. On success len is the chain's length and K(n) = n, K(n-1) its
// predecessor, ... back to point 1; the entries before the chain are 0.
// len = 0 when no threshold joins point 1 to point n.
void chemin(const float& a, const float& b, const int& n, const float* x, const float* y,
            const float* z, int* k, float& len);
// Writes the cursor-up-two-lines sequence (ESC "[2A") as one console record.
void curhaut();

}  // namespace kvl::machining
