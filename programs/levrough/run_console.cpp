/*
 * Sends texts to the console unit and discards the returned status, so callers never learn whether
 * a line came out.
 */
#include "programs/levrough/run_console.h"

#include "platform/text.h"
#include "platform/units.h"

namespace kvl::levrough {

void console_line(std::string_view text) {
  (void)platform::write_formatted(platform::kConsoleUnit, "(a)", platform::ftext(text));
}

void console_note(std::string_view text) { (void)platform::write_list(platform::kConsoleUnit, text); }

}  // namespace kvl::levrough
