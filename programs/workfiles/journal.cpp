/*
 * Writes journal lines through check, which ends the run on a failed write, so callers get no
 * status to test. Catalogue texts pass through a fixed buffer of 80 characters.
 */
#include "programs/workfiles/journal.h"

#include "machining/trace/chtexg.h"
#include "machining/trace/fileunits.h"
#include "platform/edit_format.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/workfiles/stops.h"

namespace kvl::workfiles {

namespace {

constexpr int kTextLength = 80;
const platform::Format kValueLine("(a25,f9.2)");

void check(int status) {
  if (status != platform::kOk) stop_run(kJournalFailed);
}

}  // namespace

std::string catalogue_line(int n) {
  char text[kTextLength];
  int length = 0;
  // Copied into a string because the trimmed view points into the local buffer.
  machining::txtg(n, platform::FText(text), length);
  return std::string(platform::CFText(text).trimmed());
}

void journal_line(int unit, std::string_view text) {
  check(platform::write_formatted(unit, "(a)", platform::ftext(text)));
}

void journal_value(int unit, int n, float value) {
  char text[kTextLength];
  int length = 0;
  machining::txtg(n, platform::FText(text), length);
  // The a25 field takes the first 25 characters of the text.
  check(platform::write_formatted(unit, kValueLine, platform::CFText(text), value));
}

void delete_files(std::vector<std::string>& files) {
  for (const std::string& file : files) {
    char expanded[machining::kNameWork];
    // A failed removal is ignored and the list is emptied all the same, so no file is tried twice.
    if (machining::expand_file_name(platform::ftext(file), platform::FText(expanded)) == platform::kOk)
      (void)platform::remove_file(platform::CFText(expanded).trimmed());
  }
  files.clear();
}

}  // namespace kvl::workfiles
