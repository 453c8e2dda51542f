#include "programs/levrough/lrrdr.h"

namespace kvl::levrough {

Lrrdr lrrdr;

}  // namespace kvl::levrough
