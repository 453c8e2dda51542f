/*
 * Turns names into file names by expanding them, searching directory lists and testing for
 * existence, and serves directory listings by number. A name with a '?' before its last component
 * is split into a list and a file part and goes through search_split to fcherche; other names are
 * expanded without a search. Resulting names come back in the caller's buffer. The listing calls
 * share one table: flist_open fills a slot, flist_next and flist_count use its number, and the end
 * of the listing or flist_close frees it.
 */
#include "support/environment/fsearch.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "support/environment/dirfuns.h"
#include "support/environment/expand.h"
#include "support/core/handlers.h"

namespace kvl::support {

namespace {

constexpr int kNameMax = 383;        // fornom
constexpr int kNameMaxC = 381;       // fornom_c
constexpr int kListMax = 384;        // list expression before expansion
constexpr int kListRoom = 768;       // expanded list
constexpr int kExistRoom = 128;      // existence test and listing patterns

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Both parts are views, so the name they were cut from must stay alive and unchanged while they
// are used.
struct SplitName {
  std::string_view list;
  std::string_view file;
};

// Cut at the separator after the last component holding a '?'; none when
// there is no '?' or it stands in the last component.
std::optional<SplitName> split_name(std::string_view name) {
  const std::size_t q = name.rfind('?');
  if (q == std::string_view::npos) return std::nullopt;
  // For x/?P/sub/f the cut falls after ?P: the list is x/?P and the file part is sub/f.
  std::size_t sep = q + 1;
  while (sep < name.size() && !is_separator(name[sep])) ++sep;
  if (sep >= name.size()) return std::nullopt;
  return SplitName{name.substr(0, sep), name.substr(sep + 1)};
}

std::string without_trailing_separator(std::string_view entry) {
  if (!entry.empty() && is_separator(entry.back())) entry.remove_suffix(1);
  return std::string(entry);
}

std::vector<std::string_view> list_entries(std::string_view list) {
  std::vector<std::string_view> out;
  // Runs of blanks, commas and semicolons count as one break, so a;;b, c gives a, b and c and no
  // empty entry. The test against NUL is needed because strchr also finds the terminator of its
  // string.
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && std::strchr(" ,;", list[i]) != nullptr && list[i] != '\0') ++i;
    const std::size_t start = i;
    while (i < list.size() && !(std::strchr(" ,;", list[i]) != nullptr && list[i] != '\0')) ++i;
    if (i > start) out.push_back(list.substr(start, i - start));
  }
  return out;
}

bool exists(std::string_view name) { return file_exists(std::string(name).c_str()) != 0; }

// Existence after a not-split expansion: -21 when nothing matches; a failed
// expansion keeps its own status.
int existence_status(int expansion, std::string_view expanded) {
  if (expansion != platform::kOk && expansion != platform::kUndefinedName) return expansion;
  return exists(expanded) ? expansion : platform::kCannotOpen;
}

// Slot n - 1 belongs to handle n, which leaves 0 for no listing. The table owns the listings; a
// freed slot is set to null and given out again, so a number is good only until its listing is
// dropped.
std::vector<DirList*>& listings() {
  static std::vector<DirList*> table;
  return table;
}

DirList* listing(int handle) {
  if (handle <= 0 || static_cast<std::size_t>(handle) > listings().size()) return nullptr;
  return listings()[static_cast<std::size_t>(handle) - 1];
}

void drop_listing(int& handle) {
  if (DirList* list = listing(handle)) {
    dir_free(list);
    listings()[static_cast<std::size_t>(handle) - 1] = nullptr;
  }
  handle = 0;
}

// Search of a split name: the file part goes into the result, then fcherche.
int search_split(const SplitName& split, platform::FText result) {
  // fcherche expands the file part inside the result, where one position is held back, so a part
  // that fills the result is refused here.
  if (static_cast<int>(split.file.size()) > result.len - 1) return platform::kTooLong;
  const std::string list(split.list);
  platform::copy(result, split.file);
  int status = 0;
  fcherche(platform::ftext(list), result, status);
  return status;
}

// Names of the existence test and the listings: below 128 characters, and
// expanded with path normalisation in 128.
int expand_short(platform::CFText name, std::string& out) {
  // This limit also means that expfic2 has room for the source and fills buf, so out is built from
  // written characters whatever the status.
  if (platform::trimmed_length(name) >= kExistRoom) return platform::kTooLong;
  char buf[kExistRoom];
  int st = 0;
  expfic2(name, platform::FText(buf), st);
  out = std::string(platform::FText(buf).trimmed());
  return st;
}

}  // namespace

void fornom(platform::CFText name, platform::FText result, int& status) {
  const std::string_view text = name.trimmed();
  if (static_cast<int>(text.size()) > kNameMax) {
    status = platform::kNameTooLong;
    return;
  }
  if (const std::optional<SplitName> split = split_name(text)) {
    const std::string copy(text);  // name and result may share storage
    status = search_split(*split_name(copy), result);
    return;
  }
  int st = 0;
  expfic2(platform::ftext(text), result, st);
  status = existence_status(st, result.trimmed());
}

// For a name that is not split, a missing file is not reported: a plain expansion gives 0 without
// a test, and a replaced undefined name gives -43 only if the file is there. Split and overlong
// names follow fornom.
void fornom_open(platform::CFText name, platform::FText result, int& status) {
  const std::string_view text = name.trimmed();
  if (static_cast<int>(text.size()) > kNameMax || split_name(text)) {
    fornom(name, result, status);
    return;
  }
  int st = 0;
  expfic2(platform::ftext(text), result, st);
  // fornom's status after an expansion that worked is 0 or -21 by the test;
  // after a replaced undefined name it is -43 for a file that is there and
  // -21 for one that is not, so only that case is still tested.
  if (st == platform::kUndefinedName && existence_status(st, result.trimmed()) == platform::kCannotOpen)
    st = platform::kOk;
  status = st;
}

int fornom_c(char* name, int size) {
  if (name == nullptr || size <= 1) return platform::kNameTooLong;
  const std::string text(platform::cstring_view(name, static_cast<std::size_t>(size)));
  if (static_cast<int>(text.size()) > kNameMaxC) return platform::kNameTooLong;
  const std::optional<SplitName> split = split_name(text);
  if (!split) {
    if (text.find('?') != std::string::npos) return platform::kQuestionInName;
    const int st = expfic_c(name, size);
    return existence_status(st, platform::cstring_view(name, static_cast<std::size_t>(size)));
  }
  // The result is a text buffer of size - 1, so that the NUL fits after it.
  platform::FText result(name, size - 1);
  const int st = search_split(*split, result);
  name[platform::trimmed_length(result)] = '\0';
  return st;
}

void fcherche(platform::CFText list, platform::FText file, int& status) {
  if (platform::trimmed_length(list) > kListMax) {
    status = platform::kNameTooLong;
    return;
  }
  int st = 0;
  expfic(file, st);
  // An undefined name stops the search here, and likewise for the list below, although the
  // replacement text is already in file.
  if (st != 0) {
    status = st;
    return;
  }
  std::vector<char> expanded(kListRoom, ' ');
  platform::FText list_buf(expanded.data(), kListRoom);
  expfic2(list, list_buf, st);
  if (st != 0) {
    status = st;
    return;
  }
  const std::string_view list_text = list_buf.trimmed();
  const std::string file_name(file.trimmed());
  const std::string searching =
      "SEARCHING for '" + file_name + "' in '" + platform::abbreviate80(list_text) + "'";
  trace_handler(searching.c_str());

  const std::vector<std::string_view> entries = list_entries(list_text);
  // Entries are tried in order and the first hit wins: with p1;p2 and f.dat, p1\f.dat is tested
  // before p2\f.dat.
  for (std::string_view entry : entries) {
    const std::string candidate = without_trailing_separator(entry) + '\\' + file_name;
    // A candidate that does not fit ends the whole search, even if a later entry would be shorter.
    if (static_cast<int>(candidate.size()) > file.len) {
      status = platform::kTooLong;
      return;
    }
    if (exists(candidate)) {
      trace_handler(("  -'" + candidate + "' -> Exists").c_str());
      platform::copy(file, candidate);
      status = platform::kOk;
      return;
    }
    trace_handler(("  -'" + candidate + "' -> Not found").c_str());
  }
  if (entries.empty()) {
    status = platform::kCannotOpen;
    return;
  }
  // Nothing was found: file receives the candidate of the first entry, together with kCannotOpen.
  const std::string first = without_trailing_separator(entries.front()) + '\\' + file_name;
  status = platform::copy_checked(file, first) ? platform::kCannotOpen : platform::kTooLong;
  if (status == platform::kTooLong) platform::copy(file, file_name);
}

void fexiste(platform::CFText name, int& status) {
  std::string expanded;
  const int st = expand_short(name, expanded);
  status = st == platform::kTooLong ? st : existence_status(st, expanded);
}

void flist_open(int& handle, platform::CFText pattern, int& status) {
  handle = 0;  // output only: a listing it named before may be another caller's
  std::string expanded;
  const int st = expand_short(pattern, expanded);
  // A replaced undefined name does not stop the listing; when it opens, handle is valid although
  // status is -43.
  if (st != platform::kOk && st != platform::kUndefinedName) {
    status = st;
    return;
  }
  DirList* list = dir_list(expanded.c_str());
  if (list == nullptr) {
    status = platform::kCannotOpen;
    return;
  }
  std::vector<DirList*>& table = listings();
  std::size_t slot = 0;
  while (slot < table.size() && table[slot] != nullptr) ++slot;
  if (slot == table.size()) table.push_back(nullptr);
  table[slot] = list;
  handle = static_cast<int>(slot) + 1;
  status = st;
}

void flist_count(int& handle, int& count, int& status) {
  const DirList* list = listing(handle);
  if (list == nullptr) {
    count = 0;
    status = platform::kNotOpen;
    return;
  }
  const std::ptrdiff_t n = dir_count(list);
  count = n > 0x7fffffff ? 0x7fffffff : static_cast<int>(n);
  status = platform::kOk;
}

void flist_next(int& handle, platform::FText name, int& status) {
  // Blanked first, so name holds no old entry when the call fails.
  platform::pad(name);
  DirList* list = listing(handle);
  if (list == nullptr) {
    handle = 0;
    status = platform::kNotOpen;
    return;
  }
  const char* next = dir_next(list);
  if (next == nullptr) {
    // The end of the listing closes it and clears the handle, with the same status as a bad
    // handle; a later flist_close on it gives kNotOpen too.
    drop_listing(handle);
    status = platform::kNotOpen;
    return;
  }
  const std::size_t n = std::strlen(next);
  if (n > static_cast<std::size_t>(name.len)) {
    status = platform::kTooLong;
    return;
  }
  platform::copy(name, next);
  status = platform::kOk;
}

void flist_close(int& handle, int& status) {
  if (listing(handle) == nullptr) {
    handle = 0;
    status = platform::kNotOpen;
    return;
  }
  drop_listing(handle);
  status = platform::kOk;
}

}  // namespace kvl::support
