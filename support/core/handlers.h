// Message handlers and switches. Every message of the support library leaves
// through one of three process-wide slots; two switches decide what the
// default routines show and where.
#pragma once

namespace kvl::support {

using MessageHandler = void (*)(const char* text);

// The slots. Each holds its default routine from program start; callers
// format their text first and call the slot.
extern MessageHandler error_handler;  // survivable errors
extern MessageHandler fatal_handler;  // the run cannot go on; the default never returns
extern MessageHandler trace_handler;  // diagnostics

// Sets the switch to 1 when `on` is non-zero, else 0; returns the previous value.
int set_quiet(int on);
int set_trace(int on);

// The default routines. Each writes the text as data and one line feed:
// error: stdout with trace on, else stderr unless quiet;
// fatal: stdout with trace on, else stderr; then ends the process with -1;
// trace: stdout with trace on, else nothing.
void default_error_handler(const char* text);
void default_fatal_handler(const char* text);
void default_trace_handler(const char* text);

}  // namespace kvl::support
