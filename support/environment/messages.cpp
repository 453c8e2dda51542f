/*
 * Keeps the sections and entries of message files in a database where changing an entry adds a
 * version instead of overwriting its text. load_messages runs a Loader over the file: lines of a
 * first file are appended, those of later files go by key through overlay_entry, as set_parameter
 * does. A single '+' in a new version stands for the version before it, and message_get resolves
 * it through build_value. Storing writes at most one version per entry to a temporary file,
 * renames it and then updates the origins. The store flag, condition lookup and value buffer are
 * global to all databases.
 */
#include "support/environment/messages.h"

#include "support/core/scan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/variant.h"
#include "support/core/dynamic.h"
#include "support/environment/environ.h"
#include "support/core/handlers.h"
#include "support/core/malloc.h"

namespace kvl::support {

// Layout. The database holds an arena of section records, the text store and
// a sorted list of the offsets of all version texts (so that a text pointer
// or a reference is accepted only when it names a real version). A version
// in the store: source (int32, -1 set by program), previous (int32, -1 none),
// line (uint16), flags (uint8), a zero byte, then the NUL-terminated text; a
// reference is the offset of the text.
struct MessageDb {
  DynArena* sections = nullptr;
  std::int32_t section_count = 0;
  DynArena* store = nullptr;
  DynArena* versions = nullptr;
  std::int32_t version_count = 0;
};

namespace {

constexpr std::int32_t kDatabaseStep = 128;
constexpr std::int32_t kSectionStep = 80;
constexpr std::int32_t kStoreStep = 1024;
constexpr std::int32_t kVersionListStep = 256;
constexpr int kNameMax = 31;
constexpr int kMaxIndex = 32767;     // section and entry indexes are 16-bit
constexpr int kMaxNesting = 7;
constexpr std::size_t kReadMax = 254;  // characters taken by one line read
constexpr std::size_t kResultRoom = 256;
constexpr int kHeader = 12;
constexpr int kMaxChain = 4096;  // '+' references followed through at most this many versions

constexpr std::uint8_t kStorable = 1;
constexpr std::uint8_t kHidden = 2;
constexpr std::uint8_t kBound = 4;  // every single '+' of the text is bound to the previous version

constexpr const char* kUndefinedValue = "$(KVLNULL)";
constexpr const char* kUndefinedMessage = "undefined message";

// The entries arena belongs to the record and free_messages frees it. It holds one int32 per
// entry, the reference of that entry's newest version; older ones are reached through
// Version::previous.
struct SectionRec {
  char name[kNameMax + 1];
  DynArena* entries;
  std::int32_t count;
};

// Keep the zero byte last: message_origin walks back from a text pointer to the nearest zero byte,
// and this one stops it exactly at the first character of the text.
struct Version {
  std::int32_t source;
  std::int32_t previous;
  std::uint16_t line;
  std::uint8_t flags;
  std::uint8_t zero;
};
static_assert(sizeof(Version) == kHeader);

// result, result_db and result_version belong together. A value built in result lies in no store,
// so message_origin needs the other two to tell where it came from.
struct Globals {
  int store_flag = 1;
  char result[kResultRoom] = {};
  const MessageDb* result_db = nullptr;
  std::int32_t result_version = -1;  // version whose value was built in result
  ConditionLookup lookup = nullptr;
};
Globals g;

// Tabs and line ends count as blanks, NUL does not. The cast keeps bytes above 127 from comparing
// as negative numbers.
bool is_blank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

bool old_library() { return platform::variant() != platform::Variant::standard; }

// ---- Store access.

SectionRec* section_at(const MessageDb* db, int index) {
  // A null database and a bad index both give null, and the public functions rely on this one
  // check. The pointer goes into the sections arena, so take it again after adding a section.
  if (db == nullptr || index < 0 || index >= db->section_count) return nullptr;
  return reinterpret_cast<SectionRec*>(db->sections->base) + index;
}

std::int32_t* entries_of(const SectionRec* s) { return reinterpret_cast<std::int32_t*>(s->entries->base); }

Version header(const MessageDb* db, std::int32_t ref) {
  Version v;
  // Copied with memcpy because the text offset need not suit the alignment of an int32.
  std::memcpy(&v, db->store->base + ref - kHeader, sizeof v);
  return v;
}

void put_header(MessageDb* db, std::int32_t ref, const Version& v) {
  std::memcpy(db->store->base + ref - kHeader, &v, sizeof v);
}

const char* text_of(const MessageDb* db, std::int32_t ref) { return db->store->base + ref; }

// A range check alone would not do, since the store also holds file paths and version headers.
// Only the exact offset of a text's first character is in the list. The binary search needs that
// list in ascending order, so versions must be added at growing offsets and none may be inserted
// or moved.
bool is_version(const MessageDb* db, std::int32_t ref) {
  if (ref < kHeader || ref >= db->store->used) return false;
  const auto* list = reinterpret_cast<const std::int32_t*>(db->versions->base);
  return std::binary_search(list, list + db->version_count, ref);
}

// A new version in the store; its reference, or -1.
std::int32_t add_version(MessageDb* db, std::string_view text, std::int32_t source, std::int32_t previous,
                         int line, std::uint8_t flags) {
  const std::int32_t at = dyn_alloc(db->store, static_cast<std::int32_t>(kHeader + text.size() + 1));
  if (at < 0) return -1;
  // A text whose list slot could not be allocated stays behind in the store, but is_version never
  // accepts it and no entry refers to it.
  const std::int32_t slot = dyn_alloc(db->versions, 4);
  if (slot < 0) return -1;
  const std::int32_t ref = at + kHeader;
  const Version v{source, previous, static_cast<std::uint16_t>(std::clamp(line, 0, 65535)), flags, 0};
  put_header(db, ref, v);
  std::memcpy(db->store->base + ref, text.data(), text.size());
  db->store->base[ref + static_cast<std::int32_t>(text.size())] = '\0';
  std::memcpy(db->versions->base + slot, &ref, 4);
  ++db->version_count;
  return ref;
}

// The returned offset serves as the source of versions. It is not entered in the versions list, so
// a path is never taken for a message text.
std::int32_t add_path(MessageDb* db, const char* path) {
  return dyn_strdup(db->store, path);
}

std::string origin_text(const MessageDb* db, std::int32_t ref) {
  const Version v = header(db, ref);
  if (v.source < 0) return "set by program";
  return "from '" + std::string(text_of(db, v.source)) + "' line " + std::to_string(v.line);
}

// The key of an entry text: before the first '=', without blanks around it.
bool key_of(std::string_view text, std::string_view& key) {
  // Only the first '=' separates: "A = b=c" has the key "A", and "=x" has an empty one. A text
  // without '=' is a plain message that no key can find.
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  key = trim(text.substr(0, eq));
  return true;
}

// First entry of the section whose key is `key` (hidden ones included); -1.
int find_entry(const MessageDb* db, const SectionRec* s, std::string_view key) {
  // Because hidden entries are found too, setting a hidden key adds a version to the old entry.
  // new_version does not pass on kHidden, so the entry becomes visible again.
  const std::int32_t* e = entries_of(s);
  for (int i = 0; i < s->count; ++i) {
    std::string_view k;
    if (key_of(text_of(db, e[i]), k) && k == key) return i;
  }
  return -1;
}

// Makes no search for the name: a repeated name gives a second section, and section_index then
// still returns the first. Names are cut to 31 characters.
int append_section(MessageDb* db, std::string_view name) {
  if (db->section_count >= kMaxIndex) return -1;
  DynArena* entries = dyn_create(kSectionStep);
  if (entries == nullptr) return -1;
  const std::int32_t at = dyn_alloc(db->sections, static_cast<std::int32_t>(sizeof(SectionRec)));
  if (at < 0) {
    // No record owns the new arena yet, so nothing else would free it.
    dyn_free(entries);
    return -1;
  }
  SectionRec rec{};
  const std::size_t n = std::min<std::size_t>(name.size(), kNameMax);
  std::memcpy(rec.name, name.data(), n);
  rec.name[n] = '\0';
  rec.entries = entries;
  rec.count = 0;
  std::memcpy(db->sections->base + at, &rec, sizeof rec);
  return db->section_count++;
}

// Appends a new entry (an unbound first version); 0 or -1.
int append_entry(MessageDb* db, int section, std::string_view text, std::int32_t source, int line) {
  SectionRec* s = section_at(db, section);
  if (s == nullptr || s->count >= kMaxIndex) return -1;
  // A first version has no previous one and no kBound flag. A single '+' in it therefore refers to
  // nothing, and build_value puts kUndefinedValue in its place.
  const std::uint8_t flags = g.store_flag != 0 ? kStorable : 0;
  const std::int32_t ref = add_version(db, text, source, -1, line, flags);
  if (ref < 0) return -1;
  s = section_at(db, section);
  const std::int32_t at = dyn_alloc(s->entries, 4);
  if (at < 0) return -1;
  std::memcpy(s->entries->base + at, &ref, 4);
  ++s->count;
  return 0;
}

// A new version of an entry: every single '+' is bound to the current one.
int new_version(MessageDb* db, int section, int entry, std::string_view text, std::int32_t source, int line) {
  // The binding fixes which value a '+' means at the time of the change. With the current version
  // at 44, "P=+;x" is kept as "P=+(0000002C);x". Pairs are taken from the left, so in "+++" the
  // first two stay a literal "++" and the third is bound.
  SectionRec* s = section_at(db, section);
  const std::int32_t current = entries_of(s)[entry];
  std::string bound;
  char ref[16];
  std::snprintf(ref, sizeof ref, "+(%08X)", static_cast<unsigned>(current));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+' && i + 1 < text.size() && text[i + 1] == '+') {
      bound += "++";
      ++i;
    } else if (text[i] == '+') {
      bound += ref;
    } else {
      bound += text[i];
    }
  }
  const std::uint8_t flags = static_cast<std::uint8_t>((g.store_flag != 0 ? kStorable : 0) | kBound);
  const std::int32_t made = add_version(db, bound, source, current, line, flags);
  if (made < 0) return -1;
  s = section_at(db, section);
  // The entry moves on to the new version only once that version is complete; after a failed
  // allocation the old one stays current.
  entries_of(s)[entry] = made;
  return 0;
}

// The overlay step: a new version of the key's entry, or a new entry.
int overlay_entry(MessageDb* db, int section, std::string_view text, std::int32_t source, int line) {
  std::string_view key;
  if (!key_of(text, key)) return -1;
  const int entry = find_entry(db, section_at(db, section), key);
  if (entry >= 0) return new_version(db, section, entry, text, source, line);
  return append_entry(db, section, text, source, line);
}

// ---- Values with '+' references.

bool bound_reference(const MessageDb* db, const Version& v, std::string_view s, std::size_t i, std::int32_t& ref) {
  // The caller has already found the '+' at i. The form takes 11 characters: '+', '(', eight
  // digits and ')', so the closing one stands at i + 10. Only capital hex digits are accepted, as
  // new_version writes them with %08X.
  if ((v.flags & kBound) == 0 || i + 11 > s.size() || s[i + 1] != '(' || s[i + 10] != ')') return false;
  std::uint32_t value = 0;
  for (std::size_t k = i + 2; k < i + 10; ++k) {
    const char c = s[k];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  ref = static_cast<std::int32_t>(value);
  // The number must be this version's own previous one, so a file text that merely looks like a
  // reference is not followed. It also means that a chain only leads to older versions.
  return ref == v.previous && is_version(db, ref);
}

// The value of a version's text: after '=' without leading blanks.
bool value_of(std::string_view text, std::string_view& value) {
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  value = text.substr(eq + 1);
  while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
  return true;
}

void trace_entry(const MessageDb* db, std::int32_t ref) {
  const std::string line = "   - " + std::string(text_of(db, ref)) + " " + origin_text(db, ref);
  trace_handler(line.c_str());
}

// Appends the value to out and calls itself for each bound reference. If the older version reads
// "P=a" and the current one was set as "P=+;b", the reference brings in "a" and the result is
// "a;b". "++" comes out as one '+'. A '+' with nothing usable behind it becomes kUndefinedValue.
void build_value(const MessageDb* db, std::int32_t ref, std::string_view value, std::string& out, int depth) {
  const Version v = header(db, ref);
  for (std::size_t i = 0; i < value.size() && out.size() < kResultRoom - 1; ++i) {
    if (value[i] != '+') {
      out += value[i];
      continue;
    }
    if (i + 1 < value.size() && value[i + 1] == '+') {
      out += '+';
      ++i;
      continue;
    }
    if (!old_library()) trace_entry(db, ref);
    std::int32_t target = -1;
    std::string_view target_value;
    if (depth < kMaxChain && bound_reference(db, v, value, i, target) &&
        value_of(text_of(db, target), target_value)) {
      char head[32];
      std::snprintf(head, sizeof head, "   %08X -> ", static_cast<unsigned>(target));
      const std::string line = head + std::string(text_of(db, target)) + " " + origin_text(db, target);
      trace_handler(line.c_str());
      build_value(db, target, target_value, out, depth + 1);
      // Together with the loop's own ++i this passes over all 11 characters of the reference.
      i += 10;
    } else {
      // Gets here with a good reference when the chain is too deep or the older text has no '='.
      // Its digits must still be skipped, or they would show up in the value.
      if (bound_reference(db, v, value, i, target)) i += 10;
      out += kUndefinedValue;
    }
  }
  // The loop checks the length only before each step, and kUndefinedValue adds several characters
  // at once. The cut to 255 leaves room for the NUL in g.result.
  if (out.size() > kResultRoom - 1) out.resize(kResultRoom - 1);
}

// ---- Loader.

enum class LoadFault {
  open_failed,
  unknown_keyword,
  endif_without_if,
  else_without_if,
  too_many_conditions,
  invalid_condition,
  skipped_to_end,
  open_at_end,
  load_failed,
};

// Loader reports: the message of the current library (put in the frame
// "load_messages: file '<path>', line <n> : <message>") and the whole text of
// the older one; {p} path, {l} line, {d} detail.
struct FaultText {
  const char* message;
  const char* older;
};

// Indexed by the value of LoadFault, so the rows must stay in the order of that enumeration.
constexpr FaultText kFaultTexts[] = {
    {"Error opening file - currently used?", "load_messages: Error opening file '{p}', currently used ?"},
    {"Unknown keyword : '/{d}'", "load_messages: file '{p}', line {l}: Unknown keyword : '/{d}'\n"},
    {"'/endif' without '/if'", "load_messages: file '{p}', line {l}: '/endif' without '/if'\n"},
    {"'/else' without '/if'", "load_messages: file '{p}', line {l}: '/else' without '/if'\n"},
    {"too many nested conditions: {d}", "load_messages: file '{p}' line {l}, too many nested conditions: {d}\n"},
    {"invalid condition: {d}", "load_messages: file '{p}' line {l}, invalid condition: {d}\n"},
    {"'/if' without '/endif'", "load_messages: file '{p}', line {l} '/if' without '/endif'\n"},
    {"'/if' without '/endif' at end of file.", "load_messages: file '{p}': '/if' without '/endif' at end of file.\n"},
    {"Error loading file.", "fatal error loading file {p}\n"},
};

// Inserted text is not scanned again, so a path or detail that itself holds "{p}" comes out as it
// is. A placeholder with another letter is dropped.
std::string fill(std::string_view pattern, const std::string& path, int line, std::string_view detail) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
      const char what = pattern[i + 1];
      if (what == 'p') out += path;
      if (what == 'l') out += std::to_string(line);
      if (what == 'd') out += detail;
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

void report_fault(LoadFault fault, const char* path, int line, std::string_view detail) {
  const FaultText& t = kFaultTexts[static_cast<int>(fault)];
  const std::string text =
      old_library() ? fill(t.older, path, line, detail)
                    : "load_messages: file '" + std::string(path) + "', line " + std::to_string(line) + " : " +
                          fill(t.message, path, line, detail);
  fatal_handler(text.c_str());
}

// Removes a comment ('#' to the end; "##" is a literal '#').
std::string cut_comment(std::string_view s) {
  // For example "a ## b # c" gives "a # b "; the caller trims the blank that is left before the
  // comment.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '#') {
      out += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == '#') {
      out += '#';
      ++i;
    } else {
      break;
    }
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Reads one file and serves for that file only. The first depth_ elements of active_ tell for each
// open /if whether its current branch is taken, while skip_depth_ counts the /if lines met inside
// a branch that is skipped. section_ is -1 until the first heading, and texts before it are
// dropped.
class Loader {
 public:
  Loader(MessageDb* db, bool first_file, const char* path, std::int32_t source)
      : db_(db), first_(first_file), path_(path), source_(source) {}

  // False on failure (a fault was reported, or a line could not be stored).
  bool run(platform::Stream& in) {
    std::string raw;
    while (read_line_piece(in, raw, kReadMax + 1)) {
      ++line_;
      // Done before take, so an escape at the end of a line is already a line feed there and is
      // trimmed off as a blank.
      if (platform::variant() == platform::Variant::flatlevel) unescape(raw);
      if (!take(raw)) return false;
    }
    // Must come before the checks for open conditions: a read that broke off would otherwise be
    // reported as a missing /endif.
    if (in.failed()) return false;  // a read error is no end of file
    if (skipping()) return fault(LoadFault::skipped_to_end, line_, "");
    // There is no line to point at, so the standard message shows line -1; the older text has no
    // place for a line.
    if (depth_ > 0) return fault(LoadFault::open_at_end, -1, "");
    return true;
  }

  // A fault was reported already (when the fatal handler returned).
  bool reported() const { return reported_; }

  static void unescape(std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
        out += '\n';
        ++i;
      } else {
        out += s[i];
      }
    }
    s.swap(out);
  }

 private:
  // The innermost condition is enough. A new one is pushed only while nothing is skipped, so those
  // around it are all active.
  bool skipping() const { return depth_ > 0 && !active_[depth_ - 1]; }

  bool fault(LoadFault f, int line, std::string_view detail) {
    report_fault(f, path_, line, detail);
    reported_ = true;
    return false;
  }

  bool take(std::string_view raw) {
    // In a skipped branch only the condition keywords count, and nothing else is checked, not even
    // unknown keywords. With a false /if, an inner /if raises skip_depth_ to 1 and its /endif
    // brings it back to 0; only the next /endif closes the outer condition. An /else counts only
    // at 0.
    if (skipping()) {
      std::string_view s = raw;
      while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
      if (starts_with(s, "/if")) {
        ++skip_depth_;
      } else if (starts_with(s, "/else")) {
        if (skip_depth_ == 0) active_[depth_ - 1] = true;
      } else if (starts_with(s, "/endif")) {
        if (skip_depth_ > 0)
          --skip_depth_;
        else
          --depth_;
      }
      return true;
    }
    // Trimmed again after the cut, because removing a comment leaves the blanks that stood before
    // it.
    const std::string line(trim(cut_comment(trim(raw))));
    if (line.empty()) return true;
    // A line that starts with "//" is no keyword and is kept as an ordinary text, with both
    // slashes.
    if (line[0] == '/' && (line.size() < 2 || line[1] != '/')) return keyword(line);
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      const std::string_view name = std::string_view(line).substr(1, close == std::string::npos ? std::string::npos : close - 1);
      // Cut before the lookup as append_section cuts on storing; a longer name would never match
      // its own section in a later file.
      const std::string_view cut = name.substr(0, kNameMax);
      // In a first file each heading opens a new section, even when the name repeats. A later file
      // goes on with the existing section and appends only a name it does not find.
      int index = first_ ? -1 : section_index(db_, std::string(cut).c_str());
      if (index < 0) index = append_section(db_, cut);
      if (index < 0) return false;
      section_ = index;
      return true;
    }
    if (section_ < 0) return true;
    // A first file may hold plain messages and repeated keys, which are simply appended in order.
    // Later files change entries by key, so a line without '=' has nothing to match and fails the
    // load.
    if (first_) return append_entry(db_, section_, line, source_, line_) == 0;
    if (line.find('=') == std::string::npos) {
      const std::string text = "load_messages: file '" + std::string(path_) +
                               "', trying to modify a non-parameter message: [" +
                               section_at(db_, section_)->name + "] " + line + "\n";
      error_handler(text.c_str());
      return false;
    }
    return overlay_entry(db_, section_, line, source_, line_) == 0;
  }

  bool keyword(const std::string& line) {
    const std::string_view rest = std::string_view(line).substr(1);
    // Keywords are matched by their beginning, so "/if(X)" needs no blank before the parenthesis.
    if (starts_with(rest, "if")) return condition(line);
    if (starts_with(rest, "else")) {
      if (depth_ == 0) return fault(LoadFault::else_without_if, line_, "");
      // Lines in a skipped branch do not get here, so this /else ends a branch that was being read
      // and the following lines are skipped.
      active_[depth_ - 1] = !active_[depth_ - 1];
      skip_depth_ = 0;
      return true;
    }
    if (starts_with(rest, "endif")) {
      if (depth_ == 0) return fault(LoadFault::endif_without_if, line_, "");
      --depth_;
      return true;
    }
    return fault(LoadFault::unknown_keyword, line_, rest);
  }

  bool condition(const std::string& line) {
    // Checked before the push below, which keeps active_ within its seven elements. An /if inside
    // a skipped branch is not pushed and does not count towards the limit.
    if (depth_ >= kMaxNesting) return fault(LoadFault::too_many_conditions, line_, line);
    // Takes "/if (LANG == fr)" apart: without the keyword and the brackets "LANG == fr" is left,
    // which gives the name "LANG", the operator "==" and the operand "fr". The operand runs to the
    // end and may hold blanks.
    std::string_view c = std::string_view(line).substr(3);
    while (!c.empty() && (is_blank(c.back()) || c.back() == ')' || c.back() == '}')) c.remove_suffix(1);
    while (!c.empty() && is_blank(c.front())) c.remove_prefix(1);
    if (!c.empty() && (c.front() == '{' || c.front() == '(')) c.remove_prefix(1);
    auto word_end = [](std::string_view s) {
      std::size_t i = 0;
      while (i < s.size() && !is_blank(s[i]) && static_cast<unsigned char>(s[i]) < 128) ++i;
      return i;
    };
    const std::size_t name_len = word_end(c);
    const std::string name(c.substr(0, name_len));
    std::string_view rest = c.substr(name_len);
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    const ConditionLookup lookup = g.lookup != nullptr ? g.lookup : getvar;
    bool active = false;
    // A name alone asks whether the variable is defined, whatever its value; an undefined one is
    // no error here.
    if (rest.empty()) {
      active = lookup(name.c_str()) != nullptr;
    } else {
      std::size_t op_len = 0;
      while (op_len < rest.size() && !is_blank(rest[op_len])) ++op_len;
      const std::string_view op = rest.substr(0, op_len);
      std::string_view operand = rest.substr(op_len);
      while (!operand.empty() && is_blank(operand.front())) operand.remove_prefix(1);
      if (op != "==" && op != "!=") return fault(LoadFault::invalid_condition, line_, line);
      const char* value = lookup(name.c_str());
      // In a comparison an undefined variable is reported. If the handler returns, the branch is
      // skipped for "!=" as well as for "==".
      if (value == nullptr) {
        const std::string text = "load_messages: file '" + std::string(path_) + "' line " + std::to_string(line_) +
                                 ", unknown variable : " + line + "\n";
        error_handler(text.c_str());
      } else {
        active = (std::string_view(value) == operand) == (op == "==");
      }
    }
    active_[depth_++] = active;
    skip_depth_ = 0;
    return true;
  }

  MessageDb* db_;
  bool first_;
  const char* path_;
  std::int32_t source_;
  int line_ = 0;
  int section_ = -1;
  bool active_[kMaxNesting] = {};
  int depth_ = 0;
  int skip_depth_ = 0;
  bool reported_ = false;
};

void trim_all(MessageDb* db) {
  for (int i = 0; i < db->section_count; ++i) dyn_trim(section_at(db, i)->entries);
  dyn_trim(db->sections);
  dyn_trim(db->store);
  dyn_trim(db->versions);
}

// ---- Store.

// The text to write: bound references back to a plain '+'.
std::string unbound_text(const MessageDb* db, std::int32_t ref) {
  // Undoes the binding of new_version, since offsets mean nothing in a file: "P=+(0000002C);x" is
  // written as "P=+;x". Only a reference that bound_reference accepts is turned back; similar text
  // stays as it is.
  const Version v = header(db, ref);
  const std::string_view s = text_of(db, ref);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::int32_t target = 0;
    if (s[i] == '+' && i + 1 < s.size() && s[i + 1] == '+') {
      out += "++";
      ++i;
    } else if (s[i] == '+' && (v.flags & kBound) != 0 && i + 11 <= s.size() && s[i + 1] == '(' &&
               s[i + 10] == ')' && bound_reference(db, v, s, i, target)) {
      out += '+';
      i += 10;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Chooses what goes into the file at path, or -1 to leave the entry out. A visible, storable
// change by the program goes into whichever file is stored. Otherwise the newest visible version
// that came from this very path is taken, so values overlaid from another file are not copied in.
// The paths must be spelled alike. With all set, the newest version is taken even if it is hidden.
std::int32_t version_to_store(const MessageDb* db, std::int32_t newest, const char* path, bool all) {
  if (all) return newest;
  const Version v = header(db, newest);
  if (v.source < 0 && (v.flags & kStorable) != 0 && (v.flags & kHidden) == 0) return newest;
  for (std::int32_t r = newest; r >= 0; r = header(db, r).previous) {
    const Version h = header(db, r);
    if ((h.flags & kHidden) == 0 && h.source >= 0 && std::strcmp(text_of(db, h.source), path) == 0) return r;
  }
  return -1;
}

// The temporary file beside the target: messages.<process id>.tmp, a name
// of this process's own, so that processes storing into one directory at
// once never write into each other's temporary file.
std::string temporary_path(const char* path) {
  const std::string_view p = path;
  const std::size_t cut = p.find_last_of("\\/");
  const std::string name = "messages." + std::to_string(platform::process_id()) + ".tmp";
  // A bare file name has no directory part, so the temporary file goes into the current directory
  // too. Otherwise "cfg\\m.txt" gives a name that starts with "cfg\\".
  if (cut == std::string_view::npos) return name;
  return std::string(p.substr(0, cut + 1)) + name;
}

// The target is replaced only by a complete file. Any failure before or at the rename removes the
// temporary file and leaves both the old target and the recorded origins as they were.
int store(MessageDb* db, const char* path, bool all) {
  if (db == nullptr || path == nullptr) return -1;
  const std::string temp = temporary_path(path);
  platform::Stream out;
  if (!out.open(temp, platform::OpenMode::write_truncate)) {
    fatal_handler(("Store messages : error opening file '" + temp + "'").c_str());
    return -1;
  }
  struct Written {
    std::int32_t ref;
    int line;
  };
  std::vector<Written> written;
  bool ok = true;
  int line = 0;
  for (int si = 0; si < db->section_count && ok; ++si) {
    const SectionRec* s = section_at(db, si);
    bool header_done = false;
    auto write_header = [&] {
      header_done = true;
      ++line;
      ok = ok && out.write_all("[" + std::string(s->name) + "]\r\n");
    };
    if (all) write_header();
    for (int ei = 0; ei < s->count && ok; ++ei) {
      const std::int32_t ref = version_to_store(db, entries_of(s)[ei], path, all);
      if (ref < 0) continue;
      if (!header_done) write_header();
      ++line;
      ok = ok && out.write_all(unbound_text(db, ref) + "\r\n");
      written.push_back({ref, line});
    }
  }
  // close stands first so that it runs after a failed write as well, and its own failure also
  // stops the rename.
  ok = out.close() && ok;
  // The path is stored before the rename, so that running out of memory cannot leave a replaced
  // file with origins that were not updated.
  const std::int32_t source = ok ? add_path(db, path) : -1;
  if (!ok || source < 0 || !platform::rename_file(temp, path)) {
    platform::remove_file(temp);
    return -1;
  }
  // From here on the written versions count as coming from this file, so a change by the program
  // is no longer put into every other file stored later.
  for (const Written& w : written) {
    Version v = header(db, w.ref);
    v.source = source;
    v.line = static_cast<std::uint16_t>(std::clamp(w.line, 0, 65535));
    put_header(db, w.ref, v);
  }
  return 0;
}

}  // namespace

MessageDb* messages_new() {
  void* p = Kmallocp(sizeof(MessageDb));
  if (p == nullptr) return nullptr;
  // The constructor sets the arena pointers to null and the counts to 0, which free_messages
  // relies on when one of the three arenas could not be made.
  auto* db = new (p) MessageDb;
  db->sections = dyn_create(kDatabaseStep);
  db->store = dyn_create(kStoreStep);
  db->versions = dyn_create(kVersionListStep);
  if (db->sections == nullptr || db->store == nullptr || db->versions == nullptr) {
    free_messages(db);
    return nullptr;
  }
  return db;
}

int free_messages(MessageDb* db) {
  if (db == nullptr) return 0;
  // The section records hold the only pointers to the entries arenas, so these go before the
  // sections arena.
  for (int i = 0; i < db->section_count; ++i) dyn_free(section_at(db, i)->entries);
  dyn_free(db->sections);
  dyn_free(db->store);
  dyn_free(db->versions);
  // A later database might get the same address, and message_origin would then take the old result
  // for one of its own.
  if (g.result_db == db) g.result_db = nullptr;
  db->~MessageDb();
  Kfree(db);
  return 0;
}

// Takes over the database it is given: after a failure that one is freed and null comes back, so
// the caller must go on with the returned pointer only. A null database means a first file. A file
// that does not exist is no failure and leaves the database as it was.
MessageDb* load_messages(MessageDb* db, const char* path) {
  if (path == nullptr) return db;
  platform::Stream in;
  if (!in.open(path, platform::OpenMode::read)) {
    // Tells a missing file from one that exists but cannot be opened; only the second is reported.
    if (!platform::stat_file(path)) return db;
    free_messages(db);
    report_fault(LoadFault::open_failed, path, 0, "");
    return nullptr;
  }
  const bool first_file = db == nullptr;
  if (first_file) db = messages_new();
  bool ok = db != nullptr;
  bool reported = false;
  if (ok) {
    const std::int32_t source = add_path(db, path);
    ok = source >= 0;
    if (ok) {
      Loader loader(db, first_file, path, source);
      ok = loader.run(in);
      reported = loader.reported();
    }
  }
  // Closed before a report is made, because the fatal handler may not return.
  in.close();
  if (!ok) {
    free_messages(db);
    if (!reported) report_fault(LoadFault::load_failed, path, 0, "");
    return nullptr;
  }
  trim_all(db);
  return db;
}

int section_index(const MessageDb* db, const char* name) {
  if (db == nullptr || name == nullptr) return -1;
  for (int i = 0; i < db->section_count; ++i)
    if (std::strcmp(section_at(db, i)->name, name) == 0) return i;
  return -1;
}

const char* section_name(const MessageDb* db, int index) {
  const SectionRec* s = section_at(db, index);
  return s == nullptr ? nullptr : s->name;
}

const char* section_entry(const MessageDb* db, int section, int entry) {
  const SectionRec* s = section_at(db, section);
  if (s == nullptr || entry < 0 || entry >= s->count) return nullptr;
  const std::int32_t ref = entries_of(s)[entry];
  // An empty text and not null, so that a caller that counts up until null does not stop at a
  // hidden entry.
  if ((header(db, ref).flags & kHidden) != 0) return "";
  return text_of(db, ref);
}

// Returns the value of the first visible entry with the key. A value without '+' is returned as a
// pointer into the store, any other is built in g.result, where the next built value of any
// database overwrites it. Neither may be kept after the database is freed.
const char* message_get(MessageDb* db, int section, const char* key) {
  const SectionRec* s = section_at(db, section);
  if (s == nullptr || key == nullptr) return nullptr;
  const std::int32_t* e = entries_of(s);
  for (int i = 0; i < s->count; ++i) {
    const std::int32_t ref = e[i];
    if ((header(db, ref).flags & kHidden) != 0) continue;
    std::string_view k;
    const char* text = text_of(db, ref);
    if (!key_of(text, k) || k != key) continue;
    std::string_view value;
    value_of(text, value);
    // The value reaches to the end of the text, so the text's own NUL ends it and no copy is
    // needed.
    if (value.find('+') == std::string_view::npos) return value.data();
    if (old_library()) trace_entry(db, ref);
    std::string built;
    build_value(db, ref, value, built, 0);
    std::memcpy(g.result, built.c_str(), built.size() + 1);
    g.result_db = db;
    g.result_version = ref;
    return g.result;
  }
  return nullptr;
}

// Accepts a pointer to any character of a version's text, so what message_get returns will do
// although it points behind the '='. out is emptied first and stays empty on failure.
int message_origin(char* out, std::size_t size, const MessageDb* db, const char* text) {
  auto write = [&](const std::string& s) {
    if (out != nullptr && size > 0) std::snprintf(out, size, "%s", s.c_str());
  };
  write("");
  if (db == nullptr || text == nullptr) return -1;
  if (text >= g.result && text < g.result + kResultRoom) {
    // The buffer holds the last built value only, so a pointer into it is matched against the
    // database that value came from.
    if (g.result_db != db || !is_version(db, g.result_version)) return -1;
    write(origin_text(db, g.result_version));
    return 0;
  }
  const char* base = db->store->base;
  if (text < base || text >= base + db->store->used) return -1;
  // Walks back to the start of the text. is_version then rejects pointers that lie in a stored
  // path or a header.
  const char* p = text;
  while (p > base && p[-1] != '\0') --p;
  const auto ref = static_cast<std::int32_t>(p - base);
  if (!is_version(db, ref)) return -1;
  write(origin_text(db, ref));
  return 0;
}

int set_parameter(MessageDb* db, int section, const char* text) {
  const SectionRec* s = section_at(db, section);
  if (s == nullptr || text == nullptr) return -1;
  if (std::strchr(text, '=') == nullptr) {
    const std::string msg = "set_parameter : The program is trying to modify a non-parameter message: [" +
                            std::string(s->name) + "] " + text + "\n";
    error_handler(msg.c_str());
    return -1;
  }
  // Only leading blanks go; those at the end stay part of the value, unlike in a loaded line.
  std::string_view t = text;
  while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
  return overlay_entry(db, section, t, -1, 0);
}

// Below the count this adds a version to the entry, otherwise it fills the gap. With 2 entries and
// index 5, entries 2 to 4 become "undefined message" and the text becomes entry 5. The fillers
// count as set by the program, so store_messages writes them if the store flag was on.
int set_entry_at(MessageDb* db, int section, int index, const char* text) {
  const SectionRec* s = section_at(db, section);
  if (s == nullptr || text == nullptr || index < 0 || index >= kMaxIndex) return -1;
  if (index < s->count) return new_version(db, section, index, text, -1, 0);
  while (section_at(db, section)->count < index)
    if (append_entry(db, section, kUndefinedMessage, -1, 0) != 0) return -1;
  return append_entry(db, section, text, -1, 0);
}

int hide_message(MessageDb* db, int section, const char* text) {
  const SectionRec* s = section_at(db, section);
  if (s == nullptr) return -1;
  if (text == nullptr) return -2;
  const std::string_view t = text;
  // Accepts the key alone as well as "key=value": without an '=' find gives npos and substr keeps
  // the whole text.
  const std::string_view key = trim(t.substr(0, t.find('=')));
  const int entry = find_entry(db, s, key);
  if (entry < 0) return -2;
  // The older versions are marked too; otherwise version_to_store would go back along the chain
  // and write one of them.
  for (std::int32_t r = entries_of(s)[entry]; r >= 0;) {
    Version v = header(db, r);
    v.flags = static_cast<std::uint8_t>(v.flags | kHidden);
    put_header(db, r, v);
    r = v.previous;
  }
  return 0;
}

int add_section(MessageDb* db, const char* name) {
  if (db == nullptr || name == nullptr) return -1;
  return append_section(db, name);
}

// The flag is copied into each version when it is made, so a change affects later versions only.
// The old flag is returned for the caller to put back.
int set_store_flag(int flag) {
  const int old = g.store_flag;
  g.store_flag = flag != 0 ? 1 : 0;
  return old;
}

int store_messages(MessageDb* db, const char* path) { return store(db, path, false); }
int store_all_messages(MessageDb* db, const char* path) { return store(db, path, true); }

// Rewrites the current version of each entry in place. The text can only get shorter, so no offset
// moves and no reference has to change.
void unescape_messages(MessageDb* db) {
  if (db == nullptr) return;
  for (int si = 0; si < db->section_count; ++si) {
    const SectionRec* s = section_at(db, si);
    for (int ei = 0; ei < s->count; ++ei) {
      char* p = db->store->base + entries_of(s)[ei];
      char* o = p;
      for (; *p != '\0'; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
          *o++ = '\n';
          ++p;
        } else {
          *o++ = *p;
        }
      }
      *o = '\0';
    }
  }
}

// Null brings back getvar as the lookup for /if conditions. The setting holds for later loads of
// all databases.
ConditionLookup set_condition_lookup(ConditionLookup lookup) {
  const ConditionLookup old = g.lookup;
  g.lookup = lookup;
  return old;
}

}  // namespace kvl::support
