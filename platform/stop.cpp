/*
 * Writes a text as one console line, then either ends the process or waits for input.
 */
#include "platform/stop.h"

#include <string>

#include "platform/console.h"
#include "platform/shutdown.h"

namespace kvl::platform {

void run_time_stop(std::string_view text, int code) {
  std::string line(text);
  line.push_back('\n');
  console_out(line);
  // Code 0 becomes 1, so a run-time stop never reports success.
  exit_process(code == 0 ? 1 : code);
}

void run_time_pause(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  console_out(line);
  console_flush();
  if (!console_input_is_terminal()) return;
  std::string answer;
  (void)console_read_line(answer);
}

}  // namespace kvl::platform
