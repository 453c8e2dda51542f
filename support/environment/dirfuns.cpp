#include "support/environment/dirfuns.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/variant.h"
#include "support/environment/expand.h"
#include "support/core/malloc.h"

namespace kvl::support {

namespace {

constexpr std::size_t kListStep = 50;
constexpr int kNumberTexts = 5;
constexpr std::size_t kNumberRoom = 32;  // "-3648.-214748" and more fit
constexpr std::size_t kPathRoom = 1024;
constexpr std::size_t kFullPathRoom = 128;
constexpr std::size_t kFoldedNameRoom = 128;

struct ToolNames {
  char numbers[kNumberTexts][kNumberRoom] = {};
  int next = 0;
  char file_name[kNumberRoom + 512] = {};
  char file_path[kPathRoom] = {};
};
ToolNames g_names;

bool is_separator(char c) { return c == '/' || c == '\\'; }

char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Each run of '/' and '\' becomes one '\'.
std::string collapse_separators(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (is_separator(path[i])) {
      out.push_back('\\');
      while (i + 1 < path.size() && is_separator(path[i + 1])) ++i;
    } else {
      out.push_back(path[i]);
    }
  }
  return out;
}

// Reads a decimal integer the way "%d" does (leading white space, a sign);
// saturates. Returns false when there is no number.
bool read_int(const char*& p, long long& value) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const char* q = p;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
  long long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*q))) {
    if (v < (1LL << 40)) v = v * 10 + (*q - '0');
    ++q;
  }
  value = negative ? -v : v;
  p = q;
  return true;
}

int saturate_int(long long v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// The listing matcher of contchain: the name is lower-cased (cut to 127
// characters), '*' takes one or more characters up to the first one that can
// start the rest of the pattern (no backtracking), '#' a run of one or more
// digits, "##" a literal '#'.
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool chain_match(const char* pattern, const char* name) {
  char text[kFoldedNameRoom];
  std::size_t n = 0;
  for (; name[n] != '\0' && n + 1 < sizeof text; ++n) text[n] = fold(name[n]);
  text[n] = '\0';
  const char* p = pattern;
  const char* t = text;
  while (*p != '\0') {
    if (*p == '*') {
      ++p;
      if (*t == '\0') return false;
      ++t;
      if (*p == '\0') return true;
      // Stop before the first character that can start the next element.
      while (*t != '\0') {
        const bool next_digits = *p == '#' && p[1] != '#';
        if (*p == '?' || *p == '*') break;
        if (next_digits ? digit(*t) : fold(*p) == *t) break;
        ++t;
      }
    } else if (*p == '#' && p[1] != '#') {
      ++p;
      if (!digit(*t)) return false;
      while (digit(*t)) ++t;
    } else if (*p == '?') {
      ++p;
      if (*t == '\0') return false;
      ++t;
    } else {
      const char c = *p == '#' ? (p += 2, '#') : *p++;
      if (fold(c) != *t) return false;
      ++t;
    }
  }
  return *t == '\0';
}

bool list_add(DirList* list, const std::string& name) {
  if (list->count == list->capacity) {
    const std::size_t grown = list->capacity + kListStep;
    void* p = Krealloc(list->names, grown * sizeof(char*));
    if (p == nullptr) return false;
    list->names = static_cast<char**>(p);
    for (std::size_t i = list->capacity; i < grown; ++i) list->names[i] = nullptr;
    list->capacity = grown;
  }
  char* copy = static_cast<char*>(Kmalloc(name.size() + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, name.c_str(), name.size() + 1);
  list->names[list->count++] = copy;
  return true;
}

DirList* new_list(std::size_t capacity) {
  void* p = Kmalloc(sizeof(DirList));
  if (p == nullptr) return nullptr;
  auto* list = new (p) DirList;
  if (capacity > 0) {
    list->names = static_cast<char**>(Kmalloc(capacity * sizeof(char*)));
    if (list->names == nullptr) {
      Kfree(p);
      return nullptr;
    }
    for (std::size_t i = 0; i < capacity; ++i) list->names[i] = nullptr;
    list->capacity = capacity;
  }
  return list;
}

}  // namespace

const char* tool_number_text(int n) {
  const bool single = platform::variant() == platform::Variant::bandsweep;
  char* out = g_names.numbers[single ? 0 : g_names.next];
  if (!single) g_names.next = (g_names.next + 1) % kNumberTexts;
  const int tool = n % 10000;
  const int sub = n / 10000;
  if (n == 0)
    out[0] = '\0';
  else if (sub == 0)
    std::snprintf(out, kNumberRoom, "%d", tool);
  else
    std::snprintf(out, kNumberRoom, "%d.%d", tool, sub);
  return out;
}

const char* tool_file_name(int n, const char* suffix) {
  const std::string name = std::string("outil") + tool_number_text(n) + (suffix != nullptr ? suffix : "");
  platform::to_cstring(platform::ftext(name), g_names.file_name, sizeof g_names.file_name);
  return g_names.file_name;
}

const char* tool_file_path(int n, const char* suffix, int* status) {
  std::snprintf(g_names.file_path, sizeof g_names.file_path, "%s/%s", n != 0 ? "$KVLZONE" : "$TMP",
                tool_file_name(n, suffix));
  const int st = expfic_c(g_names.file_path, static_cast<int>(sizeof g_names.file_path));
  if (status != nullptr) *status = st;
  if (st == 0) return g_names.file_path;
  // A made-up name (Undefined_KVLZONE\...) would be created relative to the
  // current directory: no path.
  g_names.file_path[0] = '\0';
  return nullptr;
}

int tool_number(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  const std::string_view s(name);
  std::size_t at = std::string_view::npos;
  if (platform::variant() == platform::Variant::flatlevel) {
    at = s.find("outil");
  } else {
    // Backwards from the end, within the last component.
    for (std::size_t i = s.size(); i-- > 0;) {
      if (is_separator(s[i])) break;
      if (s.size() - i >= 5 && s.compare(i, 5, "outil") == 0) {
        at = i;
        break;
      }
    }
  }
  const char* p = at == std::string_view::npos ? name : name + at + 5;
  long long first = 0;
  long long second = 0;
  if (read_int(p, first) && *p == '.') {
    ++p;
    if (!read_int(p, second)) second = 0;
  }
  return saturate_int(second * 10000 + first);
}

int wild_match(const char* pattern, const char* text, int exact) {
  if (pattern == nullptr || text == nullptr) return 0;
  const char* p = pattern;
  const char* t = text;
  const char* star = nullptr;  // pattern position after the last '*'
  const char* retry = nullptr; // text position that '*' takes next
  auto same = [exact](char a, char b) { return exact != 0 ? a == b : fold(a) == fold(b); };
  while (*t != '\0') {
    if (*p == '*') {
      star = ++p;
      retry = t;
    } else if (*p != '\0' && (*p == '?' || same(*p, *t))) {
      ++p;
      ++t;
    } else if (star != nullptr) {
      p = star;
      t = ++retry;
    } else {
      return 0;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0' ? 1 : 0;
}

DirList* dir_list(const char* path) {
  if (path == nullptr) return nullptr;
  while (*path >= 1 && *path <= 32) ++path;
  if (*path == '\0') return new_list(0);
  const std::string_view s(path);
  const std::size_t cut = s.rfind('\\');
  const std::string dir = cut == std::string_view::npos ? std::string(".") : std::string(s.substr(0, cut));
  const std::string pattern = cut == std::string_view::npos ? std::string(s) : std::string(s.substr(cut + 1));
  DirList* list = new_list(kListStep);
  if (list == nullptr) return nullptr;
  // Directory search on "<dir>\*.*": the root for an empty directory part.
  const std::optional<std::vector<std::string>> names = platform::list_directory(dir.empty() ? "\\" : dir);
  if (!names) return list;
  const bool chain = platform::variant() == platform::Variant::contchain;
  const bool prefix = dir != ".";
  for (const std::string& name : *names) {
    const bool match = chain ? chain_match(pattern.c_str(), name.c_str())
                             : wild_match(pattern.c_str(), name.c_str(), 0) != 0;
    if (!match) continue;
    if (!list_add(list, prefix ? dir + '\\' + name : name)) {
      dir_free(list);
      return nullptr;
    }
  }
  return list;
}

std::ptrdiff_t dir_count(const DirList* list) {
  return list == nullptr ? -1 : static_cast<std::ptrdiff_t>(list->count);
}

const char* dir_next(DirList* list) {
  if (list == nullptr || list->position >= list->count) return nullptr;
  return list->names[list->position++];
}

int dir_free(DirList* list) {
  if (list == nullptr) return -1;
  for (std::size_t i = 0; i < list->count; ++i) Kfree(list->names[i]);
  Kfree(list->names);
  list->~DirList();
  Kfree(list);
  return 0;
}

namespace {

// A name without wildcards that names an entry exactly: what the listing
// would find first, told by one status call instead of reading the whole
// directory (which made every open cost time in proportion to the files
// beside it). Names that only match in another letter case, patterns, "."
// and "..", and the contchain matcher still go through the listing.
bool exact_entry_exists(const char* path) {
  while (*path >= 1 && *path <= 32) ++path;
  const std::string_view s(path);
  const std::size_t cut = s.rfind('\\');
  const std::string_view name = cut == std::string_view::npos ? s : s.substr(cut + 1);
  if (name.empty() || name == "." || name == ".." || name.find_first_of("*?/") != std::string_view::npos) return false;
  if (platform::variant() == platform::Variant::contchain) return false;
  std::string dir = cut == std::string_view::npos ? std::string(".") : std::string(s.substr(0, cut));
  if (dir.empty()) dir = "\\";
  return platform::stat_file(dir + '\\' + std::string(name)).has_value();
}

}  // namespace

int file_exists(const char* path) {
  if (path != nullptr && exact_entry_exists(path)) return 1;
  DirList* list = dir_list(path);
  const int found = dir_count(list) > 0 ? 1 : 0;
  dir_free(list);
  return found;
}

int dir_exists(const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  const std::optional<platform::FileInfo> info = platform::stat_file(collapse_separators(path));
  return info && info->is_directory ? 1 : 0;
}

char* full_path(char* buffer) {
  if (buffer == nullptr) return nullptr;
  std::optional<std::string> cwd = platform::current_directory();
  if (!cwd || cwd->size() + 1 > kFullPathRoom) return nullptr;
  for (char& c : *cwd)
    if (c == '/') c = '\\';
  std::memcpy(buffer, cwd->c_str(), cwd->size() + 1);
  char* last = std::strrchr(buffer, '\\');
  return last != nullptr ? last + 1 : nullptr;
}

int make_directory(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  const std::string name = collapse_separators(path);
  switch (platform::make_directory(name)) {
    case platform::MkdirResult::ok:
      return 0;
    case platform::MkdirResult::access_denied:
      // A drive root or a directory we may not write but that is there.
      return dir_exists(name.c_str()) != 0 ? 0 : -1;
    default:
      return -1;
  }
}

namespace {
// Creates one level of a path. Another process may create the same level
// between the test and the create: a failed create whose directory exists
// afterwards counts as success.
int make_level(const char* path) {
  if (make_directory(path) == 0 || dir_exists(path) != 0) return 0;
  return -1;
}
}  // namespace

int make_path(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  const std::string s = collapse_separators(path);
  std::size_t from = 0;
  // The root or drive part ("\", "c:\") is never created.
  const std::size_t first = s.find('\\');
  if (first != std::string::npos && (first == 0 || s[first - 1] == ':')) from = first + 1;
  bool testing = true;
  for (std::size_t at = s.find('\\', from); at != std::string::npos; at = s.find('\\', at + 1)) {
    if (at == 0) continue;
    const std::string prefix = s.substr(0, at);
    if (testing && dir_exists(prefix.c_str()) != 0) continue;
    testing = false;
    if (make_level(prefix.c_str()) != 0) return -1;
  }
  if (dir_exists(s.c_str()) != 0) return 0;
  return make_level(s.c_str());
}

}  // namespace kvl::support
