// Blank-padded fixed-length texts: a pointer and a length travel together.
// A text ends before its trailing run of blanks and control characters
// (codes 32 and below, compared as unsigned). NUL-terminated twins take char*.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace kvl::platform {

// View of a fixed-length buffer of `len` characters. The buffer belongs to
// the caller; the view never owns it.
template <typename Char>
struct BasicFText {
  Char* data = nullptr;
  int len = 0;

  constexpr BasicFText() = default;
  constexpr BasicFText(Char* d, int n) : data(d), len(n < 0 ? 0 : n) {}
  template <std::size_t N>
  constexpr BasicFText(Char (&buf)[N]) : data(buf), len(static_cast<int>(N)) {}
  // A mutable view converts to a read-only one.
  template <typename Other>
    requires(std::is_const_v<Char> && std::is_same_v<std::remove_const_t<Char>, Other>)
  constexpr BasicFText(BasicFText<Other> o) : data(o.data), len(o.len) {}

  std::string_view view() const { return {data, static_cast<std::size_t>(len)}; }
  // The text without its trailing blanks and control characters.
  std::string_view trimmed() const;
};

using FText = BasicFText<char>;
using CFText = BasicFText<const char>;

// A read-only view of a string's characters (no padding).
inline CFText ftext(std::string_view s) { return {s.data(), static_cast<int>(s.size())}; }
// A mutable view of a std::string's characters.
inline FText ftext(std::string& s) { return {s.data(), static_cast<int>(s.size())}; }

// Length of the text without trailing characters of code 32 and below.
int trimmed_length(const char* data, int len);
inline int trimmed_length(CFText t) { return trimmed_length(t.data, t.len); }

// Trimmed length with another set of trailing characters: codes from `low`
// to 32 (1 keeps NUL as a character).
int trimmed_length_from(const char* data, int len, unsigned char low);

// Length without trailing blanks only (code 32).
int blank_trimmed_length(const char* data, int len);

// Fills the buffer with blanks from position `from` (0-based) to its end.
void pad(FText t, int from = 0);

// Copies `src` into the buffer, cut to its length, and pads with blanks.
// Returns the number of characters copied.
int copy(FText dst, std::string_view src);

// Copies `src` into the buffer and reports whether it fitted whole.
bool copy_checked(FText dst, std::string_view src);

// NUL-terminated twin: copies the trimmed text into `dst` of `size` bytes,
// cut to size - 1 characters, always terminated. Returns the characters
// copied.
int to_cstring(CFText src, char* dst, std::size_t size);

// The string up to its first NUL, at most `max` characters.
std::string_view cstring_view(const char* s, std::size_t max = static_cast<std::size_t>(-1));

// The first 80 characters of a text, followed by "..." when it was longer;
// used by messages that quote a name.
std::string abbreviate80(std::string_view s);

template <typename Char>
std::string_view BasicFText<Char>::trimmed() const {
  return {data, static_cast<std::size_t>(trimmed_length(data, len))};
}

}  // namespace kvl::platform
