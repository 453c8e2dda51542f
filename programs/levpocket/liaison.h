// levpocket's link between contours: the link rules of the roughing
// (programs/roughing/liaison.h: lift, traverse, down to the approach
// height and plunge to the level) on levpocket's shared state: zone mode
// off, the group counter as the pass counter, rdata(18) as the clearance
// without safety Z, and the per-level flag as the level-start flag (set by
// the first link of a level when it writes its block marker).
//
// The callers pass T as the clearance and the link clearance and C
// (rdata(20)) as the margin.
#pragma once

namespace kvl::levpocket {

void liaison(const int& unit, const float& cx, const float& cy, const float& tx, const float& ty,
             const float& clearance, const float& margin, const float& zlevel, const float& link_clearance,
             const float& approach, const int& rapid, const int& plunge, const float& angle, int& stay);

}  // namespace kvl::levpocket
