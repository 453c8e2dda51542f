/*
 * Sends console text to an installed sink, or to the standard streams when there is none, and
 * reads lines from standard input. The sink pointer is shared by the output functions and is not
 * owned here, so the sink must outlive its use.
 */
#include "platform/console.h"

#include <unistd.h>

#include <cstdio>

namespace kvl::platform {

namespace {
ConsoleSink* g_sink = nullptr;
}

void set_console_sink(ConsoleSink* sink) { g_sink = sink; }

void console_out(std::string_view text) {
  if (g_sink != nullptr) {
    g_sink->out(text);
    return;
  }
  if (!text.empty()) (void)std::fwrite(text.data(), 1, text.size(), stdout);
}

// Standard output is flushed first, so that earlier text appears before the error.
void console_err(std::string_view text) {
  if (g_sink != nullptr) {
    g_sink->err(text);
    return;
  }
  (void)std::fflush(stdout);
  if (!text.empty()) (void)std::fwrite(text.data(), 1, text.size(), stderr);
  (void)std::fflush(stderr);
}

void console_flush() {
  if (g_sink != nullptr) return;
  (void)std::fflush(stdout);
  (void)std::fflush(stderr);
}

bool console_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool console_input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

void console_clear() {
  if (g_sink != nullptr || !console_is_terminal()) return;
  console_out("\x1b[H\x1b[2J");
  console_flush();
}

// "ab\r\n" gives "ab". An empty line returns true and only the end of input with nothing read
// returns false, so callers must test the result, not the text.
bool console_read_line(std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

}  // namespace kvl::platform
