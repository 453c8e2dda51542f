// The console: one standard-output stream through which every writer goes
// (message handlers, progress bar, the console unit of the record I/O), so
// that output stays in order. Standard error is reached here too; writing to
// it first flushes standard output. Write failures are ignored, as a console
// has nobody to report them to.
#pragma once

#include <string>
#include <string_view>

namespace kvl::platform {

void console_out(std::string_view text);   // standard output
void console_err(std::string_view text);   // standard error (flushes stdout first)
void console_flush();

// True when standard output is a terminal.
bool console_is_terminal();
// Clears a terminal screen with its clear sequence; writes nothing when
// standard output is not a terminal. Starts no shell.
void console_clear();

// Reads one line of standard input, without its line end. Returns false at
// end of input or on error.
bool console_read_line(std::string& line);
// True when standard input is a terminal.
bool console_input_is_terminal();

// Test seam: a sink that receives everything written to the console instead
// of the real streams. Pass nullptr to restore the real streams.
struct ConsoleSink {
  virtual ~ConsoleSink() = default;
  virtual void out(std::string_view text) = 0;
  virtual void err(std::string_view text) = 0;
};
void set_console_sink(ConsoleSink* sink);

}  // namespace kvl::platform
