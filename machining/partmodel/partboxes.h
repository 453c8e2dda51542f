// Boxes of the part model from its record bases (see basefiles.h,
// partbase.h and pointbases.h). Every scan covers entities 10 to the last
// record; a box is xmin, xmax, ymin, ymax, zmin, zmax and starts empty. Runs
// of points are read up to their next separator or to the base's count,
// whichever comes first, so a damaged base ends a run instead of running
// past it.
#pragma once

namespace kvl::machining {

// The empty starts: boitdim 999999, boitsurf and boitent 9999999 (minima at
// the value, maxima at its negative); bornval7 99999 and -99999.
inline constexpr float kSurfaceBoxExtent = 9999999.0f;
inline constexpr float kValue7Extent = 99999.0f;

// Boxes of basedim.bas of the entities in state 1 with a non-zero value 8
// (mode 1 leaves out those with value 6 = 3), each mapped from frame 1 with
// boitrep; empty boxes are skipped. Closes the part base and base 12.
void boitdim(const int& mode, float* box);
// Points of the runs in bases 8 and 11 of the entities whose state,
// truncated, is 1 (same mode rule), pen-up points left out, mapped from
// frame 1 into the calculation frame. Closes all bases.
void boitsurf(const int& mode, float* box);
// The same for one entity, whatever its state. Closes all bases.
void boitent(const int& entity, float* box);
// Range of value 7 over the entities in state 1 with value 6 other than 3
// and a non-zero value 8.
void bornval7(float& vmin, float& vmax);

}  // namespace kvl::machining
