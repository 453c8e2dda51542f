/*
 * Writes the link from the current position to the next cutting start: lift, travel at height h,
 * rapid descent to the approach height, then plunge to the level. Both public functions share one
 * routine and differ only in whether a minimum height is given. The height is chosen first and
 * bounded afterwards, and nothing is written until it is final. LinkState carries the pass count,
 * the zone mode and the level-start flag between calls.
 */
#include "programs/roughing/liaison.h"

#include <algorithm>

#include "machining/geometry/geometry.h"
#include "machining/trace/outilres.h"
#include "programs/roughing/part_queries.h"

namespace kvl::levrough {

namespace {

constexpr float kNoCurrent = 99990.0f;   // a current x above this: none
constexpr float kSameSpot = 0.01f;       // shorter hops write nothing
constexpr float kZoneHop = 1.0f;         // zone mode: longer hops at the link clearance
constexpr float kLongHop = 500.0f;       // longer hops at the link clearance, no part query
constexpr float kLaterLift = -0.2f;      // lift margin of the later passes
constexpr float kStayHop = 1.0f;         // shorter hops over no part may stay at the level
constexpr float kAboveApproach = 0.2f;
constexpr float kMarker = 99999.0f;
constexpr int kBlockCode = -1004;

void link(const int& unit, const float& cx, const float& cy, const float& tx, const float& ty,
          const float& clearance, const float& margin, const float& zlevel, const float& link_clearance,
          const float& approach, const int& rapid, const int& plunge, const float& angle, const float* zmin,
          LinkState& state, int& stay) {
  const float x0 = cx, y0 = cy, x1 = tx, y1 = ty, level = zlevel;
  const bool current = !(x0 > kNoCurrent);
  const float lift = state.pass_count < 2 || !current ? margin : kLaterLift;
  stay = 0;

  float h = link_clearance;
  if (current) {
    float d = 0.0f;
    machining::dist3(x0, y0, 0.0f, x1, y1, 0.0f, d);
    // Returns with stay 0 and level_start untouched, so a pending block marker waits for the next
    // real link.
    if (d < kSameSpot) return;
    if (!((state.zone_mode != 0 && d > kZoneHop) || d >= kLongHop)) {
      float zpart = 0.0f;
      // A tenth of the hop, at most 1: a hop of 4 is sampled at 0.4, one of 30 at 1.
      float step = std::min(d * 0.1f, 1.0f);
      part_projpts(x0, y0, x1, y1, zpart, clearance, lift, step);
      if (state.pass_count < 2) {
        h = zpart + state.clearance_bare;
      } else if (zpart <= level && d < kStayHop && angle > 0.0f && angle < 90.0f) {
        // Later passes only, with the angle strictly between 0 and 90; the caller learns from stay
        // that no move was written.
        stay = 1;
        return;
      } else {
        h = 2.0f * margin + std::max(zpart, level);
      }
      h = std::min(h, link_clearance);
    }
  }
  // These lower bounds follow the cap at link_clearance, so they may raise h above it. With level
  // -5, margin 2 and approach 10, an h of -1 passes the first bound of -3 and then becomes 10.2.
  if (h < level + margin) h = level + margin;
  if (approach >= h) h = approach + kAboveApproach;
  if (zmin != nullptr) h = std::max(h, *zmin);

  if (current) machining::ecores(unit, x0, y0, h, rapid);
  // Written once per level start, after the lift from the old position and before the travel to
  // the new one.
  if (state.level_start == 0) {
    machining::ecores(unit, kMarker, kMarker, kMarker, kBlockCode);
    state.level_start = 1;
  }
  machining::ecores(unit, x1, y1, h, rapid);
  machining::ecores(unit, x1, y1, std::min(h, approach), rapid);
  machining::ecores(unit, x1, y1, level, plunge);
}

}  // namespace

void liaison(const int& unit, const float& cx, const float& cy, const float& tx, const float& ty,
             const float& clearance, const float& margin, const float& zlevel, const float& link_clearance,
             const float& approach, const int& rapid, const int& plunge, const float& angle, LinkState& state,
             int& stay) {
  link(unit, cx, cy, tx, ty, clearance, margin, zlevel, link_clearance, approach, rapid, plunge, angle, nullptr,
       state, stay);
}

void liaisonz(const int& unit, const float& cx, const float& cy, const float& tx, const float& ty,
              const float& clearance, const float& margin, const float& zlevel, const float& link_clearance,
              const float& approach, const int& rapid, const int& plunge, const float& angle, const float& zmin,
              LinkState& state, int& stay) {
  const float minimum = zmin;
  link(unit, cx, cy, tx, ty, clearance, margin, zlevel, link_clearance, approach, rapid, plunge, angle, &minimum,
       state, stay);
}

}  // namespace kvl::levrough
