// The stop of the roughing routines: the text through errmsg (console and
// the job's error report), then the end of the process with exit code 1
// through the ordered shutdown. The run's error marker stays behind, so the
// next program refuses to run.
#pragma once

#include <string_view>

namespace kvl::levrough {

[[noreturn]] void stop_run(std::string_view text);

}  // namespace kvl::levrough
