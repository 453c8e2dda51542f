#include "support/core/handlers.h"

#include <cstring>
#include <string_view>

#include "platform/console.h"
#include "platform/shutdown.h"

namespace kvl::support {

namespace {

constexpr std::size_t kLineRoom = 1024;  // longer texts go out in two writes

struct Switches {
  unsigned char quiet = 0;
  unsigned char trace = 0;
};

Switches g_switches;

// Writes the text and one line feed in one piece, without allocating: the
// handlers report memory exhaustion too.
void write_line(bool to_stdout, const char* text) {
  auto write = to_stdout ? platform::console_out : platform::console_err;
  const std::string_view body = text == nullptr ? std::string_view{} : std::string_view(text);
  char line[kLineRoom];
  if (body.size() < sizeof line) {
    if (!body.empty()) std::memcpy(line, body.data(), body.size());
    line[body.size()] = '\n';
    write(std::string_view(line, body.size() + 1));
  } else {
    write(body);
    write("\n");
  }
}

}  // namespace

MessageHandler error_handler = default_error_handler;
MessageHandler fatal_handler = default_fatal_handler;
MessageHandler trace_handler = default_trace_handler;

int set_quiet(int on) {
  const int old = g_switches.quiet;
  g_switches.quiet = on != 0 ? 1 : 0;
  return old;
}

int set_trace(int on) {
  const int old = g_switches.trace;
  g_switches.trace = on != 0 ? 1 : 0;
  return old;
}

void default_error_handler(const char* text) {
  if (g_switches.trace != 0)
    write_line(true, text);
  else if (g_switches.quiet == 0)
    write_line(false, text);
}

void default_fatal_handler(const char* text) {
  write_line(g_switches.trace != 0, text);
  // A second fatal report while the process ends: exit_process ends it at once.
  platform::exit_process(-1);
}

void default_trace_handler(const char* text) {
  if (g_switches.trace != 0) write_line(true, text);
}

}  // namespace kvl::support
