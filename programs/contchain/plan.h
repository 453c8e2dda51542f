// Plan files: one level's chain as the host reads it.
//
// $TMP/plan<N>.tmp (N from 1 to 999, no leading zeros) is an unformatted
// sequential file of records x, y, z (floats) and a tag (32-bit integer: G,
// or N when G is 0). The chain is cut into polylines at its breaks (x above
// 99990) and after 9999 points; a polyline cut after 9999 points gives its
// last point again as the first point of the next one, so that no segment
// is lost. Each polyline that holds a point is written as the marker record
// (99999, 99999, 99999, 999), its points in chunks of 500 (the last one
// shorter), the marker again. A chunk is written as its first point as
// read, the points that filtpts keeps of it at the chord tolerance T, and
// its last point as read (so the end points come twice: the host reads the
// files as they are). A chain without points gives the empty file 4B 82.
//
// The file is created anew. N of 1000 or more stops the run with
// "num >1000", N below 1 with "num <1"; a file that cannot be written
// stops it with "plan<N>.tmp: cannot be written".
#pragma once

#include <string>

namespace kvl::contchain {

inline constexpr int kMaxPlan = 999;
inline constexpr int kPolylinePoints = 9999;
inline constexpr int kChunkPoints = 500;
inline constexpr int kMarkerTag = 999;
inline constexpr float kMarkerValue = 99999.0f;
inline constexpr float kBreakLimit = 99990.0f;  // x above: a break of the chain

// "plan" + N + ".tmp", built with (a4,i1,a4), (a4,i2,a4) or (a4,i3,a4);
// N from 1 to 999.
std::string plan_name(int n);

// Writes the chain of `count` points as plan file N.
void ecrplan(const int& g, const float& t, const int& n, const int& count, const float* x, const float* y,
             const float* z);

}  // namespace kvl::contchain
