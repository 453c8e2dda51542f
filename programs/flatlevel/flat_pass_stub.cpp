// Stands in for the flat pass until its library is built: run C never ends
// as a success without a flat pass behind it. The run then stops with "no
// toolpath calculated !" (flat_pass_entry.h).
#include "machining/trace/errtrace.h"
#include "platform/text.h"
#include "programs/flatlevel/flat_pass_entry.h"

namespace kvl::flatlevel {

void usplan(int& status) {
  machining::errmsg(platform::ftext("flat pass is not built yet"));
  status = 1;
}

}  // namespace kvl::flatlevel
