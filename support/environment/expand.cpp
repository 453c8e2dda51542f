/*
 * Replaces $NAME and ?NAME references inside blank-padded text of fixed length and can then tidy
 * the path separators. The public calls are thin layers over expand_status and expand_area, which
 * reads a copy, builds the result in a second block and writes it back on success alone. Values
 * come from g_source, a process-wide pointer, and a value that holds references is expanded by
 * recursion inside the output block. The path forms expand first and normalise afterwards, so
 * separators brought in by values are treated too.
 */
#include "support/environment/expand.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/variant.h"
#include "support/environment/environ.h"
#include "support/core/handlers.h"
#include "support/core/malloc.h"

namespace kvl::support {

namespace {

using platform::abbreviate80;

constexpr NameSource kEnvironmentSource{getvar, getpath, getvar_origin, getpath_origin};
const NameSource* g_source = &kEnvironmentSource;

constexpr std::size_t kReplacementMax = 511;
constexpr std::size_t kOriginMax = 512;

// A block of the tracked allocator, released on scope exit.
class Block {
 public:
  explicit Block(std::size_t size) : p_(static_cast<char*>(Kmalloc(size == 0 ? 1 : size))) {}
  ~Block() { Kfree(p_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  char* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  char* p_;
};

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string quoted(std::string_view text) { return " expchaine(" + abbreviate80(text) + ")"; }

void no_room_for_escape(std::string_view text) {
  std::string msg;
  if (platform::variant() == platform::Variant::standard)
    msg = " expchaine(" + std::string(text.substr(0, 80)) + "...) : buffer too small !";
  else
    msg = quoted(text) + " : buffer too small !";
  error_handler(msg.c_str());
}

void no_memory_for_name(std::string_view text, bool dollar) {
  std::string msg;
  if (text.size() > 80)
    msg = quoted(text) + " : no more memory !";
  else
    msg = quoted(text) + (dollar ? " : no more memeory !" : " : no more memory !");
  trace_handler(msg.c_str());
}

// The text that stands for an undefined name: $KVLNULL with its first '$'
// replaced by the name, else "Undefined_<name>".
std::string replacement_for(const std::string& name) {
  const char* null_value = g_source->variable("KVLNULL");
  std::string out;
  if (null_value != nullptr) {
    out = null_value;
    // Only the first '$' takes the name: nul_$_x with U gives nul_U_x. A later '$' stays and is
    // expanded by the caller as a reference.
    const std::size_t dollar = out.find('$');
    if (dollar != std::string::npos) out.replace(dollar, 1, name);
  } else {
    out = "Undefined_" + name;
  }
  if (out.size() > kReplacementMax) out.resize(kReplacementMax);
  return out;
}

// Expands the area of `len` characters in place (room len - 1). Records an
// undefined name in `undefined`; returns 0 or a failure status, leaving the
// area unchanged on failure.
int expand_area(char* area, int len, bool& undefined) {
  const int n = platform::trimmed_length(area, len);
  // One position is held back at each level: in a buffer of 6, abcde fits and abcdef does not.
  // This also ends the recursion, since a nested area is always shorter than the one around it.
  const int room = len > 0 ? len - 1 : 0;
  Block work(static_cast<std::size_t>(n) + 1);
  Block out(static_cast<std::size_t>(room) + 1);
  if (!work || !out) return platform::kNoMemory;
  std::memcpy(work.get(), area, static_cast<std::size_t>(n));
  const std::string_view text(work.get(), static_cast<std::size_t>(n));
  char* o = out.get();
  int used = 0;

  int i = 0;
  while (i < n) {
    const char c = text[i];
    if (c != '$' && c != '?') {
      if (used >= room) return platform::kTooLong;
      o[used++] = c;
      ++i;
      continue;
    }
    const bool dollar = c == '$';
    // Tested before the reference forms, so $$HOME gives $HOME. The sign written here is not
    // scanned again by an outer level, which moves past the whole inserted value.
    if (i + 1 < n && text[i + 1] == c) {  // $$ or ??
      if (used >= room) {
        if (dollar)
          no_room_for_escape(text);
        else
          error_handler((quoted(text) + " : buffer too small !").c_str());
        return platform::kTooLong;
      }
      o[used++] = c;
      i += 2;
      continue;
    }

    // A reference: bracketed or bare name.
    std::string_view name_view;
    if (i + 1 < n && (text[i + 1] == '(' || text[i + 1] == '{')) {
      const char close = text[i + 1] == '(' ? ')' : '}';
      const std::size_t end = text.find(close, static_cast<std::size_t>(i) + 2);
      if (end == std::string_view::npos) {
        trace_handler((quoted(text) + " : syntax error !").c_str());
        return platform::kBadSyntax;
      }
      name_view = text.substr(static_cast<std::size_t>(i) + 2, end - static_cast<std::size_t>(i) - 2);
      i = static_cast<int>(end) + 1;
    } else {
      // A bare name ends at its own sign but not at the other: $A?B is one variable named A?B,
      // while $A$A is two references. A sign at the end of the text gives an empty name, which is
      // looked up like the others.
      const std::string_view delimiters = dollar ? "$/\\ .,;{()}" : "?/\\ .,;{()}";
      int j = i + 1;
      while (j < n && delimiters.find(text[j]) == std::string_view::npos) ++j;
      name_view = text.substr(static_cast<std::size_t>(i) + 1, static_cast<std::size_t>(j - i - 1));
      i = j;
    }
    Block name_block(name_view.size() + 1);
    if (!name_block) {
      no_memory_for_name(text, dollar);
      return platform::kNoMemory;
    }
    std::memcpy(name_block.get(), name_view.data(), name_view.size());
    name_block.get()[name_view.size()] = '\0';
    const char* name = name_block.get();

    const char* value = dollar ? g_source->variable(name) : g_source->path(name);
    std::string insert;
    if (value != nullptr) {
      insert = value;
      char origin[kOriginMax];
      origin[0] = '\0';
      if (dollar)
        g_source->variable_origin(origin, sizeof origin, name, value);
      else
        g_source->path_origin(origin, sizeof origin, name, value);
      const std::string line =
          "  - " + std::string(name) + " = '" + abbreviate80(insert) + "' " + origin;
      trace_handler(line.c_str());
    } else {
      const std::string line = std::string(dollar ? "Undefined variable : '$" : "Undefined path : '?") + name + "'";
      error_handler(line.c_str());
      // Shared by reference with the nested levels; the loop goes on, and the mark outlives their
      // success.
      undefined = true;
      // The replacement is handled like a value, so signs in it count: an undefined $U?V gives
      // Undefined_U?V, and ?V is then looked up as a path.
      insert = replacement_for(name);
    }

    const int left = room - used;
    // The raw value must fit before its own references are expanded, even if its final text would
    // be shorter.
    if (insert.size() > static_cast<std::size_t>(left)) {
      if (dollar)
        trace_handler((quoted(text) + " : buffer is too small !").c_str());
      else
        error_handler((quoted(text) + " : buffer too small !").c_str());
      return platform::kTooLong;
    }
    std::memcpy(o + used, insert.data(), insert.size());
    int inserted = static_cast<int>(insert.size());
    if (insert.find_first_of("$?") != std::string::npos) {
      // The value is already in the output and is expanded there in place. The rest must be blank
      // first, because the nested call finds the end of its text by trimming blanks.
      std::memset(o + used + inserted, ' ', static_cast<std::size_t>(left - inserted));
      const int nested = expand_area(o + used, left, undefined);
      if (nested != 0) return nested;
      // Trimming drops the trailing blanks of a nested value; a value without references keeps its
      // own.
      inserted = platform::trimmed_length(o + used, left);
    }
    used += inserted;
  }

  std::memcpy(area, o, static_cast<std::size_t>(used));
  if (len > used) std::memset(area + used, ' ', static_cast<std::size_t>(len - used));
  return platform::kOk;
}

int expand_status(platform::FText text) {
  bool undefined = false;
  const int st = expand_area(text.data, text.len, undefined);
  if (st != 0) return st;
  return undefined ? platform::kUndefinedName : platform::kOk;
}

// Puts a NUL after the last non-blank character of a buffer of `size` bytes
// (at most at position size - 1).
void terminate_after_text(char* text, int size) {
  int n = platform::trimmed_length(text, size - 1);
  text[n] = '\0';
}

// Turns a NUL-terminated string into a blank-padded buffer of `size`.
void pad_from_nul(char* text, int size) {
  const std::size_t n = platform::cstring_view(text, static_cast<std::size_t>(size)).size();
  std::memset(text + n, ' ', static_cast<std::size_t>(size) - n);
}

// The source may fill the destination completely, because the limit of one less applies to the
// expanded result: $A/long/ is accepted in 8 characters and shrinks to x/long/. Once copied, the
// source text has replaced the old content, so a failed expansion leaves that text behind.
void copy_then(platform::CFText source, platform::FText dest, int& status,
               void (*expand)(platform::FText, int&)) {
  const int n = platform::trimmed_length(source);
  if (n > dest.len) {
    status = platform::kTooLong;
    return;
  }
  // The source may overlap the destination: memmove.
  if (n > 0) std::memmove(dest.data, source.data, static_cast<std::size_t>(n));
  platform::pad(dest, n);
  expand(dest, status);
}

}  // namespace

// Keeps the pointer and not a copy of the table, so the table must live until another source is
// set.
const NameSource* set_name_source(const NameSource* source) {
  const NameSource* old = g_source;
  g_source = source != nullptr ? source : &kEnvironmentSource;
  return old;
}

void expchaine(platform::FText text, int& status) { status = expand_status(text); }

int expchaine_c(char* text, int size) {
  if (text == nullptr || size <= 0) return platform::kTooLong;
  pad_from_nul(text, size);
  const int st = expand_status(platform::FText(text, size));
  terminate_after_text(text, size);
  return st;
}

void expchaine2(platform::CFText source, platform::FText dest, int& status) {
  copy_then(source, dest, status, expchaine);
}

void normalise_path(platform::FText text) {
  const int n = platform::trimmed_length(text);
  int o = 0;
  int i = 0;
  char* s = text.data;
  while (i < n) {
    if (!is_separator(s[i])) {
      s[o++] = s[i++];
      continue;
    }
    s[o++] = '\\';
    ++i;
    for (;;) {
      while (i < n && is_separator(s[i])) ++i;
      // A dot segment is dropped only between separators. For a/./b the first slash becomes a
      // backslash, ./ is skipped and b follows. In a/. no separator follows the dot, and in ./a
      // none precedes it, so both dots stay.
      if (i + 1 < n && s[i] == '.' && is_separator(s[i + 1])) {
        i += 2;
        continue;
      }
      break;
    }
  }
  platform::pad(text, o);
}

void expfic(platform::FText text, int& status) {
  status = expand_status(text);
  if (status == platform::kOk || status == platform::kUndefinedName) normalise_path(text);
}

int expfic_c(char* text, int size) {
  if (text == nullptr || size <= 0) return platform::kNameTooLong;
  const std::size_t n = platform::cstring_view(text, static_cast<std::size_t>(size)).size();
  // Refused before the buffer is touched: with size 10, nine characters are too many and eight are
  // accepted.
  if (n + 1 >= static_cast<std::size_t>(size)) return platform::kNameTooLong;
  pad_from_nul(text, size);
  int st = 0;
  expfic(platform::FText(text, size), st);
  terminate_after_text(text, size);
  return st;
}

void expfic2(platform::CFText source, platform::FText dest, int& status) {
  copy_then(source, dest, status, expfic);
}

}  // namespace kvl::support
