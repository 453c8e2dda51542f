// Lines of the roughing programs' journal ($TMP/journal.tmp) and the
// deletion of the files a run consumed. A journal write that fails stops the
// run with "journal.tmp: cannot be written".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvl::workfiles {

inline constexpr const char* kJournalFile = "$TMP/journal.tmp";
inline constexpr const char* kJournalFailed = "journal.tmp: cannot be written";

// General catalogue text n without its trailing blanks.
std::string catalogue_line(int n);

// One line "(a)" on the journal's unit.
void journal_line(int unit, std::string_view text);
// General catalogue text n and a value, "(a25,f9.2)".
void journal_value(int unit, int n, float value);

// Removes each file (names as the work-file layer gives them, expanded
// first; a name that does not expand is left) and empties the list.
void delete_files(std::vector<std::string>& files);

}  // namespace kvl::workfiles
