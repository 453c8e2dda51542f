// The clean-up of a level's loops after trsurf (loops.h), in the order the
// level pass applies them:
//
// 1. thin_loops: filtpts with tolerance 0.02 over the whole list (z = 0);
//    breaks and their neighbours survive it, so every loop stays closed.
// 2. clean_loops, two steps on each loop taken as a ring:
//    a. points within 0.001 of the point before them are dropped, as are
//       points where the loop turns back on itself: a spike of zero width,
//       where the loop reverses its direction and the shorter arm's end lies
//       within 0.001 of the longer arm's line; dropping one may make the
//       next, and the ring's start and end are handled alike;
//    b. then a loop left with fewer than 3 points, or whose box is narrower
//       than 0.01 in x or in y, is dropped with its break.
//    The list ends with (99999, 99999) while a loop is left; otherwise it is
//    empty.
// 3. netbcl: consecutive points closer than 0.00001 are dropped, and so is
//    a break with no point after it before the next break (an empty loop);
//    the end break stays. (In debug mode the level pass copies the list
//    instead.)
#pragma once

#include "programs/flatlevel/loops.h"

namespace kvl::flatlevel {

inline constexpr float kThinning = 0.02f;
inline constexpr float kSamePoint = 0.001f;
inline constexpr float kSpikeWidth = 0.001f;
inline constexpr float kNarrowBox = 0.01f;
inline constexpr int kMinLoopPoints = 3;
inline constexpr float kNetDistance = 0.00001f;

void thin_loops(LoopList& loops, float tolerance = kThinning);
void clean_loops(LoopList& loops);
void netbcl(LoopList& loops);

}  // namespace kvl::flatlevel
