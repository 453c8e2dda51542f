/*
 * Hands the text to errmsg before ending the process, because nothing after exit_process runs
 * here.
 */
#include "programs/roughing/run_stop.h"

#include "machining/trace/errtrace.h"
#include "platform/shutdown.h"
#include "platform/text.h"

namespace kvl::levrough {

void stop_run(std::string_view text) {
  machining::errmsg(platform::ftext(text));
  platform::exit_process(machining::kStopExitCode);
}

}  // namespace kvl::levrough
