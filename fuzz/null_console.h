// Console output dropped while a fuzz run lives: the readers' messages would
// only slow the fuzzer down.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace kvl::fuzz {

class NullConsole : platform::ConsoleSink {
 public:
  NullConsole() { platform::set_console_sink(this); }
  ~NullConsole() override { platform::set_console_sink(nullptr); }
  NullConsole(const NullConsole&) = delete;
  NullConsole& operator=(const NullConsole&) = delete;

 private:
  void out(std::string_view) override {}
  void err(std::string_view) override {}
};

}  // namespace kvl::fuzz
