// fb files named through name expansion: opening a direct file and deleting
// a file whose names may hold $NAME and ?NAME references and search lists.
#pragma once

#include "platform/text.h"

namespace kvl::support {

// Expands the name with path normalisation (a result holding a comma is a
// search list: the file is looked for along it), then fbopend. The
// expansion's status (-43 for an undefined name) stays when the open
// succeeds; another failure of the expansion or the search ends the call.
void kfbopend(int& unit, platform::CFText name, const int& mode, platform::CFText descriptor,
              int& status);

// Deletes the file named after expansion (and search): 0, the failure of
// the expansion or search, or -21 when it cannot be deleted.
void kfbdel(platform::CFText name, int& status);

}  // namespace kvl::support
