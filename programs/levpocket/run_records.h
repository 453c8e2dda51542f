// The main loop of levpocket's run: every record (L, Z, k) of the pass
// order $TMP/optimiz.tmp, checked as the start-up checked it.
//
// A group end (L of 1000 and more) resets the group counter and, with
// parameter 46 equal to 1 outside mode 2, done-table entry 0. A record of
// a level and zone counts the group and the progress, reads and classifies
// its contour file (run_contours.h; a file that does not open is skipped),
// drops small zones (boitctr with D / 2; a zone within 2.0 of a skipped
// centre is skipped unless it exceeds D by 3 or more), settles the zone's
// sense e, chooses the plunge point P (a user point of choixper at Z(L)
// minus the first-level depth, else with vertical plunges the drilled
// point of zone k; a zone that percage.tmp did not give leaves P undefined)
// and machines the zone:
//
// Contour-parallel mode (parameter 22 other than 2): the ray entry from P
// (tried from P, the drilled point, the first point of contour 1, each
// once; a success cuts contour 1 and marks it done), else without P a ramp
// along contour 1 (its sense s, or -e s when toucheb with Rmax finds the
// stock touching contour 1), the entry pass of first.tmp linked to and
// cut, usiniv for the contours of flag 1, then the scan of the contours of
// flag 0: each taken in order once its parent (the contour its first z
// word names) is done, linked to when more than 0.02 away, cut at the
// level, and the contours of flag 1 that its z words name entered on the
// way (ecrfirst from the point reached).
//
// Scan-line mode (parameter 22 equal to 2): scanline.h.
//
// choixper is the roughing programs' user plunge-point choice, called with
// the mode-205 flag 0 and every contour counted closed (the contours of a
// levpocket zone are closed loops); any valid index makes P that user
// point, with the kind (1 or 2) choixper gives.
//
// list.tmp: the chosen P at Z(L) with its kind when the opt02 integer is 1
// or contour c has flag 1; a ray entry from another point (the drilled
// point, kind 0, or the first point of contour 1) adds that point's line;
// a ray entry from the point already listed adds none.
#pragma once

#include "programs/workfiles/records.h"

namespace kvl::levpocket {

void walk_pass_order();

}  // namespace kvl::levpocket
