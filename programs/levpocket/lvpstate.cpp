/*
 * Defines once the object that every includer of lvpstate.h shares.
 */
#include "programs/levpocket/lvpstate.h"

namespace kvl::levpocket {

LvpState lvp;

}  // namespace kvl::levpocket
