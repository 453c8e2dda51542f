// Routines that share the part model with the height queries: the nearest
// model point, two profile adjusters and a debug dump of the offset model.
// None of them has a caller among the programs. Arguments are references.
#pragma once

namespace kvl::machining {

// The model point nearest to P = (x, y, z) within reach of R, in the part
// frame: over the items whose box, widened by R, holds (x, y), the nearest
// point of each list's segments that meet the search box x +- (R + 10),
// y +- (R + 10), and the foot of P on the list's plane when the plane's
// section through the foot has a chord over it. distance starts at 999999
// (nothing found: record 0 and the point unchanged); record is the item's
// entity record in basepart.bas.
void procbase(const float& x, const float& y, const float& z, const float& radius, float& distance, int& record,
              float* point);

// Profile adjusters on n points (x, y, z each), flag 0 at the start. Heights
// below -90000 become zdef; unless zdef is above every height nothing more
// happens. hausprof then raises every point to the last point's height and,
// when no step between neighbours exceeds 2 and no height is more than 5
// above the higher end, adds 0.1 to both ends and 0.2 to the inner points
// (flag 1). hausint tests the same on the profile as it is and, when it
// holds, raises the inner points to the lower end's height and adds 0.1 to
// them (flag 1). With swap 1, setting the flag also exchanges x and y of
// every point.
void hausprof(const float& zdef, float* points, const int& n, int& flag, const int& swap);
void hausint(const float& zdef, float* points, const int& n, int& flag, const int& swap);

// Writes outil900.res in the current directory on the unit: the header
// (f10.3,2i10,i6) with 2, 0, 0, 0, then each enabled item's point lists,
// mapped into the calculation frame and offset by its allowance, rho and the
// flat radius, as records (3F10.3,I6) of x, y, z and -2, a pen-up point as
// 99999, 99999, 99999, 9999, and that record again after each list. Each
// item's box, records and entity go to the console. `work` holds 20000
// points.
void dumpbase(const int& unit, float* work, const float& rho, const float& flat);

}  // namespace kvl::machining
