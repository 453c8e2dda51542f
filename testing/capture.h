// Capture of messages and console output in tests.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/core/handlers.h"

namespace kvl::testing {

// Thrown by the capturing fatal routine, so that fatal paths can be tested
// in-process.
struct FatalCalled : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Replaces the three message slots while it lives and records every text.
// With `fatal_throws`, a fatal text is recorded and FatalCalled is thrown;
// otherwise the fatal routine records it and returns.
class MessageCapture {
 public:
  explicit MessageCapture(bool fatal_throws = true);
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  std::vector<std::string> errors;
  std::vector<std::string> fatals;
  std::vector<std::string> traces;
  bool fatal_throws;

 private:
  support::MessageHandler saved_[3];
  MessageCapture* previous_;
};

// Receives everything written to the console while it lives.
class ConsoleCapture : public platform::ConsoleSink {
 public:
  ConsoleCapture();
  ~ConsoleCapture() override;
  void out(std::string_view text) override { out_text += text; }
  void err(std::string_view text) override { err_text += text; }

  std::string out_text;
  std::string err_text;
};

}  // namespace kvl::testing
