// The nearest point of a run of contour points to a point, as the roughing
// routines take it: over the segments i, i + 1 of the run, the
// perpendicular foot when it lies within the segment (projseg), otherwise
// the segment's first point i; plane distances (dist3 with z = 0). A
// distance equal to or below the best so far replaces it, so among equal
// distances the later segment wins. Runs are given by their first and last
// index from 1 into the caller's x and y; a run of one point has no segment.
#pragma once

#include "machining/geometry/geometry.h"

namespace kvl::levrough {

// The distance of A and B in the plane (dist3 with z = 0).
inline float plane_distance(float ax, float ay, float bx, float by) {
  float d = 0.0f;
  machining::dist3(ax, ay, 0.0f, bx, by, 0.0f, d);
  return d;
}

// The foot of P on segment A-B (the rule above) and its distance. True
// when the foot lies within the segment.
bool segment_foot(float px, float py, float ax, float ay, float bx, float by, float& fx, float& fy, float& d);

struct RunFoot {
  float d = 0.0f;       // best distance; the caller sets the start value
  float x = 0.0f, y = 0.0f;  // its foot
  int seg = 0;          // i of its segment; 0 while none has replaced the start
  bool inside = false;  // the foot lies within the segment
};

// Runs the search over segments first..last - 1 into `best`; true when a
// segment of this run replaced the best.
bool nearest_on_run(float px, float py, const float* x, const float* y, int first, int last, RunFoot& best);

}  // namespace kvl::levrough
