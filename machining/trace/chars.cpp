/*
 * Edits, recognises and converts short blank-padded texts, keeping no state between calls. A text
 * carries its length, so an edit that shortens it works inside the caller's buffer and fills the
 * freed tail with blanks. The number recogniser applies the same justifying and upper-casing to a
 * copy, and the number writers form their digits in a local field before the result is filled.
 */
#include "machining/trace/chars.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/number_text.h"
#include "support/core/gcompt.h"

namespace kvl::machining {

namespace {

using platform::CFText;
using platform::FText;

constexpr int kCompactMax = 200;
constexpr int kNumberTextMax = 80;
constexpr int kI9 = 9;
constexpr int kRealTextWidth = 30;
constexpr int kToolModulus = 10000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The text from its first non-blank character on.
std::string_view left_justified(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  // A blank text has no first character; npos must not reach substr, which would throw.
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

// Copies the text left-justified into the result.
void put_left(FText result, std::string_view text) { platform::copy(result, left_justified(text)); }

}  // namespace

int lentrim(CFText text) { return platform::trimmed_length(text); }

void majcar(char& result, const char& c) { result = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void majus(FText text) {
  const int n = platform::trimmed_length(text);
  for (int i = 0; i < n; ++i) majcar(text.data[i], text.data[i]);
}

void delcar(FText text, const int& position, const int& count) {
  if (position < 1 || position > text.len || count <= 0) return;
  const int from = position - 1;
  // Clamped to what is left: on "abcdef", position 5 and count 9 give from 4 and n 2, so nothing
  // moves and the last two characters turn blank.
  const int n = std::min(count, text.len - from);
  // The two ranges can overlap, which memmove allows and memcpy does not.
  std::memmove(text.data + from, text.data + from + n, static_cast<std::size_t>(text.len - from - n));
  platform::pad(text, text.len - n);
}

void cadrg(FText text) {
  int first = 0;
  while (first < text.len && text.data[first] == ' ') ++first;
  if (first == 0) return;
  // For an all-blank text first equals the length: nothing moves and the pad blanks the whole text
  // again.
  std::memmove(text.data, text.data + first, static_cast<std::size_t>(text.len - first));
  platform::pad(text, text.len - first);
}

void compact(FText text, int& count) {
  const int limit = std::min(text.len, kCompactMax);
  int n = 0;
  // n never passes i, so a character is read before its place is overwritten. When the limit ends
  // the loop early, the pad clears the rest, non-blanks included.
  for (int i = 0; i < text.len && n < limit; ++i)
    if (text.data[i] != ' ') text.data[n++] = text.data[i];
  platform::pad(text, n);
  count = n;
}

int estchif(const char& c) { return is_digit(c) ? 1 : 0; }

int estnombre(CFText text, const int& real_allowed) {
  char buf[kNumberTextMax];
  const FText work(buf);
  // Working on a copy leaves the caller's text as it was.
  platform::copy(work, text.view().substr(0, std::min(text.len, kNumberTextMax)));
  cadrg(work);
  majus(work);
  const std::string_view s = work.trimmed();
  bool mantissa_digit = false;
  bool exponent = false;
  bool exponent_digit = false;
  bool point = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (is_digit(c)) {
      (exponent ? exponent_digit : mantissa_digit) = true;
    } else if (c == '+' || c == '-') {
      // The text is in upper case by now, so E and D cover e and d too. In "1d-3" the sign follows
      // the D and passes; in "12-" it follows a digit and the text is refused.
      const bool after_exponent = i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'D');
      if (i != 0 && !after_exponent) return 0;
    } else if (c == '.' && real_allowed != 0 && !point && !exponent) {
      point = true;
    } else if ((c == 'E' || c == 'D') && real_allowed != 0 && !exponent && mantissa_digit) {
      // A digit must come before the exponent letter, so "E5" is refused here.
      exponent = true;
    } else {
      return 0;
    }
  }
  // "." and "1E" pass the loop and fail here, the first without any digit, the second without one
  // after the E.
  return mantissa_digit && (!exponent || exponent_digit) ? 1 : 0;
}

int i9_text(int value, char* out) {
  char field[kI9];
  platform::put_integer_field(field, kI9, value);
  const std::string_view text = left_justified(std::string_view(field, kI9));
  // No terminator is written; out needs room for nine characters.
  std::memcpy(out, text.data(), text.size());
  return static_cast<int>(text.size());
}

void nbchiff(char& result, const int& value) {
  char text[kI9];
  // The length is 1 to 9, so one digit is enough: -7 gives '2', and 1000000000 becomes nine
  // asterisks and gives '9'.
  result = static_cast<char>('0' + i9_text(value, text));
}

void itochr(FText result, const int& value) {
  char digits[24];
  const int n = platform::put_integer(digits, value);
  if (n > result.len) {
    std::memset(result.data, '*', static_cast<std::size_t>(result.len));
    return;
  }
  platform::copy(result, std::string_view(digits, static_cast<std::size_t>(n)));
}

void rtochr(FText result, const float& value, const int& decimals) {
  char field[kRealTextWidth];
  float readback = 0.0f;
  support::rtofix(value, decimals, FText(field), readback);
  put_left(result, FText(field).trimmed());
}

int hextoi(CFText text) {
  std::uint32_t value = 0;
  std::uint32_t weight = 1;
  for (int i = platform::trimmed_length(text) - 1; i >= 0; --i) {
    // Unsigned arithmetic keeps the wrap well defined. "1A" gives 10 * 1 + 1 * 16 = 26; after
    // eight digits weight has wrapped to 0, so digits further left add nothing.
    value += weight * static_cast<std::uint32_t>(hex_digit(text.data[i]));
    weight *= 16;
  }
  return static_cast<int>(value);
}

void mots(CFText text, const int& wanted, char* words, const int& word_length, int& found) {
  found = 0;
  const std::string_view s = text.view();
  std::size_t i = 0;
  while (found < wanted) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    std::size_t end = i;
    while (end < s.size() && s[end] != ' ') ++end;
    // The copy cuts a long word and blank-fills a short one; elements have no terminator.
    platform::copy(FText(words + static_cast<std::ptrdiff_t>(found) * word_length, word_length), s.substr(i, end - i));
    ++found;
    i = end;
  }
  for (int k = found; k < wanted; ++k) platform::pad(FText(words + static_cast<std::ptrdiff_t>(k) * word_length, word_length));
}

void nomnum(const int& number, CFText separator, FText result) {
  std::string text;
  if (number <= kToolModulus) {
    text = std::to_string(number);
  } else {
    // 1230012 with "- " gives 12, then "- ", then 123; the blank goes only after joining, leaving
    // "12-123".
    text = std::to_string(number % kToolModulus);
    text += separator.view().substr(0, std::min(separator.len, 2));
    text += std::to_string(number / kToolModulus);
  }
  std::erase(text, ' ');
  platform::copy(result, text);
}

}  // namespace kvl::machining
