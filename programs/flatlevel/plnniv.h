// plnniv: the level pass (run A of flatlevel). It finds the flat faces of
// the part model, groups their boundary contours into levels by height,
// drops faces that lie under higher material, orients the loops of each
// face and writes for the roughing programs the level list $TMP/level.tmp,
// one level file $TMP/niv<L>.tmp per level and the tool's safety height.
//
// Set-up: $KVLZONE/debug.tmp and $KVLZONE/sps.tmp noted (existence only);
// the tool parameters read again (parameter 1 of 0: "rdata(1)=0 !", stop);
// tool N = parameter 2, height offset o = r3 + r10, flatness tolerance r9
// capped at 0.1; the part extents of outil<N>.mul (multvu) grown by 1.0 into
// rdata(13..16); the surface selection (selection.h); outil<N>.mul loaded
// into frame slot 3 (toolfiles.h). Then the flat contours (liplan.h).
//
// Levels (levels.h): more than 10000 contours shows "m=10000" through errmsg
// and gives status 1; no contour gives status 1. Otherwise the safety
// height, the highest Z of the model + o, goes to the tool (eczsecu); the
// boundary polygon is the grown part box as five points, or with r40 not 0
// the (x, y) of outil<N>.bin (toolfiles.h); level.tmp is created anew and
// the levels are handled from the highest down, with the progress bar.
// A level of at least 5 points and one contour gets its loops (trsurf.h);
// with more than 4 entries they are thinned and cleaned unless sps.tmp
// exists (loopclean.h; debug.tmp: a plain copy instead of netbcl); with more
// than 4 entries left the level is written as the next level number
// (levelfiles.h), so level 1 is the highest.
//
// Status 0 when a level was written; otherwise 1, with level.tmp (and the
// debug file) deleted. Level numbers stop at 999, the range of the level
// file names: the level heights after level 999 are not handled, and a
// console line gives how many. Contours that no level could take because
// their level was full are counted in a console line.
#pragma once

namespace kvl::flatlevel {

inline constexpr float kMaxTolerance = 0.1f;
inline constexpr float kBoxGrowth = 1.0f;
inline constexpr int kMinLevelPoints = 5;
inline constexpr int kMinLoopEntries = 5;  // more than 4 entries
inline constexpr int kMaxLevelNumber = 999;
inline constexpr const char* kDebugSwitch = "$KVLZONE/debug.tmp";
inline constexpr const char* kRawLoopsSwitch = "$KVLZONE/sps.tmp";

void plnniv(int& status);

}  // namespace kvl::flatlevel
