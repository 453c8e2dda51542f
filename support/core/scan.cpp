/*
 * Reads floats, ints and line pieces. The number scanners walk a local cursor p and store pos and
 * out only on success, so calls can be chained on one pos, as scan_floats does, and a failure
 * leaves pos at the text not yet read. scan_float finds the extent of a number itself, hands that
 * slice without its sign to convert, and puts the sign on last. std::from_chars, which ignores the
 * locale, reports a value out of range without telling overflow from underflow, so scan_float
 * works out the direction and passes it along.
 */
#include "support/core/scan.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>

namespace kvl::support {
namespace {

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only t is folded, so word must be given in lower case.
bool starts_with_word(std::string_view t, std::size_t at, std::string_view word) {
  // Needs at <= t.size(): the subtraction is unsigned and would wrap past the end.
  if (t.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (lower(t[at + k]) != word[k]) return false;
  return true;
}

// Decimal exponent of the leading digit of a decimal number text
// ("123.4e5" gives 7, "0.001" gives -3), saturated; used only to tell
// overflow from underflow.
std::int64_t leading_exponent(std::string_view s) {
  std::int64_t integer_digits = 0;  // from the first non-zero digit to the point
  std::int64_t leading_zeros = 0;   // zeros after the point before the first non-zero digit
  bool seen_point = false, seen_nonzero = false;
  std::size_t k = 0;
  for (; k < s.size() && (is_digit(s[k]) || s[k] == '.'); ++k) {
    if (s[k] == '.') {
      seen_point = true;
      continue;
    }
    if (s[k] != '0') seen_nonzero = true;
    if (!seen_point) {
      if (seen_nonzero) ++integer_digits;
    } else if (!seen_nonzero) {
      ++leading_zeros;
    }
  }
  // The number is zero whatever its exponent; the minimum makes the caller's "> 0" test false, and
  // returning here keeps the exponent from being added to it.
  if (!seen_nonzero) return std::numeric_limits<std::int64_t>::min();
  std::int64_t exponent = 0;
  if (k < s.size()) {  // the exponent part
    ++k;
    bool negative = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';
    // Growth stops at 1000000000, so the exponent stays below 10^10 however many digits follow,
    // and the sum below cannot overflow.
    for (; k < s.size() && is_digit(s[k]); ++k)
      if (exponent < 1000000000) exponent = exponent * 10 + (s[k] - '0');
    if (negative) exponent = -exponent;
  }
  // "123.4e5" has 3 integer digits: 3 - 1 + 5 = 7. "0.001" has 2 leading zeros: -(2 + 1) = -3.
  return (integer_digits > 0 ? integer_digits - 1 : -(leading_zeros + 1)) + exponent;
}

float convert(std::string_view s, std::chars_format format, bool overflow_when_out_of_range) {
  float v = 0.0f;
  // With hex format from_chars takes no "0x" prefix, so the caller's slice starts after it.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, format);
  if (r.ec == std::errc::result_out_of_range)
    return overflow_when_out_of_range ? std::numeric_limits<float>::infinity() : 0.0f;
  return v;
}

}  // namespace

bool read_line_piece(platform::Stream& in, std::string& piece, int size) {
  piece.clear();
  // A buffer of one byte holds just the terminating NUL, so no character could be taken.
  if (size < 2) return false;
  while (static_cast<int>(piece.size()) < size - 1) {
    const int c = in.get();
    // Characters gathered before the end of file still count as a piece; the next call returns
    // false.
    if (c < 0) break;
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  // Tested before the cut at NUL: a piece that begins with a NUL comes back empty but true, so a
  // reading loop goes on.
  if (piece.empty()) return false;
  const auto nul = piece.find('\0');
  if (nul != std::string::npos) piece.resize(nul);
  return true;
}

bool scan_float(std::string_view t, std::size_t& pos, float& out) {
  std::size_t p = pos;
  const std::size_t n = t.size();
  while (p < n && is_c_space(t[p])) ++p;
  bool negative = false;
  if (p < n && (t[p] == '+' || t[p] == '-')) negative = t[p++] == '-';
  float v;
  if (starts_with_word(t, p, "inf")) {
    // "inf" or "infinity"; a started but unfinished "infinity" is no number.
    std::size_t more = 0;
    while (more < 5 && p + 3 + more < n && lower(t[p + 3 + more]) == "inity"[more]) ++more;
    // "infx" has more = 0 and reads as "inf", leaving the x; "infin" has more = 2 and fails.
    if (more != 0 && more != 5) return false;
    v = std::numeric_limits<float>::infinity();
    p += 3 + more;
  } else if (starts_with_word(t, p, "nan")) {
    v = std::numeric_limits<float>::quiet_NaN();
    p += 3;
  } else if (p + 1 < n && t[p] == '0' && lower(t[p + 1]) == 'x') {
    // A hexadecimal number needs a digit or a point after "0x"; a point
    // without digits reads as 0, as the run-time's reading does.
    if (!(p + 2 < n && (is_hex_digit(t[p + 2]) || t[p + 2] == '.'))) return false;
    if (t[p + 2] == '.' && !(p + 3 < n && is_hex_digit(t[p + 3]))) {
      out = negative ? -0.0f : 0.0f;
      pos = p + 3;
      return true;
    }
    const std::size_t start = p + 2;
    p = start;
    while (p < n && is_hex_digit(t[p])) ++p;
    if (p < n && t[p] == '.') {
      ++p;
      while (p < n && is_hex_digit(t[p])) ++p;
    }
    std::size_t end = p;
    bool negative_exponent = false;
    if (p < n && lower(t[p]) == 'p') {
      std::size_t q = p + 1;
      if (q < n && (t[q] == '+' || t[q] == '-')) negative_exponent = t[q++] == '-';
      if (q < n && is_digit(t[q])) {
        while (q < n && is_digit(t[q])) ++q;
        end = q;
      }
      p = q;
    }
    v = convert(t.substr(start, end - start), std::chars_format::hex, !negative_exponent);
  } else {
    const std::size_t start = p;
    std::size_t digits = 0;
    while (p < n && is_digit(t[p])) ++p, ++digits;
    if (p < n && t[p] == '.') {
      ++p;
      while (p < n && is_digit(t[p])) ++p, ++digits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" fail.
    if (digits == 0) return false;
    // end closes the slice to convert, p is where reading resumes. For "1e+" the slice is "1", yet
    // pos moves by 3.
    std::size_t end = p;
    if (p < n && lower(t[p]) == 'e') {
      std::size_t q = p + 1;
      if (q < n && (t[q] == '+' || t[q] == '-')) ++q;
      if (q < n && is_digit(t[q])) {
        while (q < n && is_digit(t[q])) ++q;
        end = q;
      }
      p = q;  // an exponent letter without digits is taken all the same
    }
    const std::string_view number = t.substr(start, end - start);
    // "1e50" gives 50 and becomes infinity, "1e-50" gives -50 and becomes zero.
    v = convert(number, std::chars_format::general, leading_exponent(number) > 0);
  }
  // Negating the finished value keeps the sign of zero: "-0" gives -0.0f.
  out = negative ? -v : v;
  pos = p;
  return true;
}

bool scan_int(std::string_view t, std::size_t& pos, int& out) {
  std::size_t p = pos;
  const std::size_t n = t.size();
  while (p < n && is_c_space(t[p])) ++p;
  bool negative = false;
  if (p < n && (t[p] == '+' || t[p] == '-')) negative = t[p++] == '-';
  if (p >= n || !is_digit(t[p])) return false;
  std::int64_t value = 0;
  // The magnitude of INT_MIN, so "-2147483648" is still accumulated exactly.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(INT_MAX) + 1;
  // Digits beyond the limit are consumed but not added. "99999999999" stops growing at 9999999999
  // after ten digits, is clamped to INT_MAX, and pos still moves by 11.
  for (; p < n && is_digit(t[p]); ++p)
    if (value <= kLimit) value = value * 10 + (t[p] - '0');
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  out = static_cast<int>(value);
  pos = p;
  return true;
}

int scan_floats(std::string_view text, float* out, int n) {
  std::size_t pos = 0;
  int count = 0;
  while (count < n && scan_float(text, pos, out[count])) ++count;
  return count;
}

}  // namespace kvl::support
