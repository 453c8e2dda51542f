/*
 * Passes a link on to the roughing's link routine, together with levpocket's own shared link
 * state, which that routine can update.
 */
#include "programs/levpocket/liaison.h"

#include "programs/levpocket/lvpstate.h"
#include "programs/roughing/liaison.h"

namespace kvl::levpocket {

void liaison(const int& unit, const float& cx, const float& cy, const float& tx, const float& ty,
             const float& clearance, const float& margin, const float& zlevel, const float& link_clearance,
             const float& approach, const int& rapid, const int& plunge, const float& angle, int& stay) {
  // Cleared on every call, so a value left in the shared state can't switch zone mode on.
  lvp.link.zone_mode = 0;
  levrough::liaison(unit, cx, cy, tx, ty, clearance, margin, zlevel, link_clearance, approach, rapid, plunge, angle,
                    lvp.link, stay);
}

}  // namespace kvl::levpocket
