// Console lines of levrough's run: texts written as they are ("(a)"), and
// the run's notes written list-directed (with the leading blank of such a
// line), as its stops are.
#pragma once

#include <string_view>

namespace kvl::levrough {

void console_line(std::string_view text);
void console_note(std::string_view text);

}  // namespace kvl::levrough
