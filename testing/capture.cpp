/*
 * Points the three message handlers at recording functions while a MessageCapture lives; these
 * take only the text, so they find the object through g_active.
 */
#include "testing/capture.h"

#include "support/core/handlers.h"

namespace kvl::testing {

namespace {
MessageCapture* g_active = nullptr;

void on_error(const char* text) { g_active->errors.emplace_back(text); }
void on_trace(const char* text) { g_active->traces.emplace_back(text); }
void on_fatal(const char* text) {
  g_active->fatals.emplace_back(text);
  if (g_active->fatal_throws) throw FatalCalled(text);
}
}  // namespace

// Captures can nest: the inner one saves the outer one's handlers and pointer and its destructor
// puts them back, so they must end in reverse order of creation.
MessageCapture::MessageCapture(bool throws) : fatal_throws(throws), previous_(g_active) {
  saved_[0] = support::error_handler;
  saved_[1] = support::fatal_handler;
  saved_[2] = support::trace_handler;
  g_active = this;
  support::error_handler = on_error;
  support::fatal_handler = on_fatal;
  support::trace_handler = on_trace;
}

MessageCapture::~MessageCapture() {
  support::error_handler = saved_[0];
  support::fatal_handler = saved_[1];
  support::trace_handler = saved_[2];
  g_active = previous_;
}

ConsoleCapture::ConsoleCapture() { platform::set_console_sink(this); }
ConsoleCapture::~ConsoleCapture() { platform::set_console_sink(nullptr); }

}  // namespace kvl::testing
