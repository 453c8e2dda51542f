// The run-time's stop and pause, as the numeric code uses them.
#pragma once

#include <string_view>

namespace kvl::platform {

// Writes the text and a line end on the console, then ends the process
// through the ordered shutdown with `code` (1 when the caller names none).
[[noreturn]] void run_time_stop(std::string_view text, int code = 1);

// Writes the text and a line end on the console and waits for one line of
// standard input; goes on at once when standard input is not a terminal or
// is at its end.
void run_time_pause(std::string_view text);

}  // namespace kvl::platform
