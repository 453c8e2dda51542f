// What the cutting moves meet on their way: plunge holes to go around
// (contourn), the visit table of residual points (ptproche) and the
// highest point of a list of part-model points (zmaxpts).
#pragma once

namespace kvl::levrough {

inline constexpr int kMaxVisits = 500;  // one visit per residual point at most

// Residual visits of one entry pass: per entry the pass vertex (the start
// of the segment concerned), the foot (the point of that segment nearest
// the residual point, or the vertex) and the residual point's index from 1
// (0 once the entry has been visited).
struct VisitTable {
  int n = 0;
  float vx[kMaxVisits], vy[kMaxVisits];
  float fx[kMaxVisits], fy[kMaxVisits];
  int index[kMaxVisits];
};

// The entry (from 1) attached to the point: among the entries not yet
// visited whose vertex lies within 0.001 of (px, py) in x and in y, the one
// whose foot is nearest the point (later wins ties); 0 when none.
void ptproche(const int& n, const float* vx, const float* vy, const float* fx, const float* fy, const int* index,
              const float& px, const float& py, int& entry);

// Detours the cutting hop (hx1, hy1) -> (hx2, hy2) around the first plunge
// hole, in index order, that it passes near: contours not done and marked
// -1, whose nearest point to the hop (over the points whose foot lies
// within the hop, later wins ties) is nearer than step + 0.2. That hole is
// marked done and cut: the foot F, the hole's points from the nearest one
// down to its first, then from its last - 1 down to the nearest one, and F
// again, all at z with the code. One hole per call.
void contourn(const int& unit, const int& npts, const float* x, const float* y, const int& ncont, const int* end,
              const float& step, const float& hx1, const float& hy1, const float& hx2, const float& hy2,
              const float& z, const int& code, int* done, const int* mark);

// The highest z of n points (x, y, z triples), from -100000000: an empty
// list gives -100000000.
void zmaxpts(const float* xyz, const int& n, float& zmax);

}  // namespace kvl::levrough
