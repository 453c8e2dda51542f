// The scanner of plain decimals ("-12.346") behind scan_plain_decimal, inline
// so that the list-directed reader takes it without a call. Digits are read
// eight characters at a time; the conversion is exact (see scan_plain).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kvl::platform::decimal_scan {

// Marks the bytes of `chunk` (first character in the lowest byte) that are
// not decimal digits: nonzero bits in exactly those bytes, up to the first
// byte of 0xFA or more (a non-digit itself), whose carry may reach the bytes
// after it.
inline std::uint64_t non_digits(std::uint64_t chunk) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kZeros = 0x3030303030303030ull;
  const std::uint64_t a = chunk & kHigh;
  const std::uint64_t b = (chunk + 0x0606060606060606ull) & kHigh;
  return (a ^ kZeros) | (b ^ kZeros);
}

// Number of leading decimal digits in the 8 characters of `chunk`.
inline int digit_run(std::uint64_t chunk) {
  const std::uint64_t bad = non_digits(chunk);
  return bad == 0 ? 8 : std::countr_zero(bad) / 8;
}

// Value of the first k (1 to 8) digit characters of `chunk`.
inline std::uint64_t digits_value(std::uint64_t chunk, int k) {
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  // Move the k digits to the top and fill the bytes below with '0'.
  const int shift = 8 * (8 - k);
  std::uint64_t v = shift == 0 ? chunk : (chunk << shift) | (kZeros >> (64 - shift));
  v -= kZeros;
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return v;
}

// Appends the run of digits at p to m; returns the end of the run and adds
// the count of digits to `count`. m wraps only for runs longer than any the
// caller keeps.
inline const char* take_digits(const char* p, const char* end, std::uint64_t& m, int& count) {
  static constexpr std::uint64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  while (end - p >= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    const int k = digit_run(chunk);
    if (k == 0) return p;
    m = m * kScale[k] + digits_value(chunk, k);
    p += k;
    count += k;
    if (k < 8) return p;
  }
  while (p < end && static_cast<unsigned>(*p - '0') <= 9) {
    m = m * 10 + static_cast<unsigned>(*p++ - '0');
    ++count;
  }
  return p;
}

// The 8 characters from q on, as far as they lie before `end` (q <= end,
// and at least 8 characters before end lie at or after the record's start);
// the bytes from `end` on are zero, which is no digit.
inline std::uint64_t chunk_before(const char* q, const char* end) {
  std::uint64_t c = 0;
  const std::ptrdiff_t left = end - q;
  if (left >= 8) {
    std::memcpy(&c, q, 8);
  } else if (left > 0) {
    std::memcpy(&c, end - 8, 8);
    c >>= 8 * (8 - left);
  }
  return c;
}

// The chunk with the characters after byte k (a point) moved down one byte
// over it: the digits before and after the point side by side.
inline std::uint64_t without_point(std::uint64_t chunk, int k) {
  const std::uint64_t low = (1ull << (8 * k)) - 1;
  return (chunk & low) | ((chunk >> 8) & ~low);
}

// A plain number of up to 15 characters (digits with at most one point):
// the value of its digits, its length (0 when the text is not of that
// form) and its decimals.
struct ShortNumber {
  std::uint64_t m;
  std::int32_t length;
  std::int32_t decimals;
};

// The common number of up to 15 characters at p: digits with at most one
// point, up to the first character that is neither (or the end; a second
// point ends the number as any other character does). `chunk`
// holds the 8 characters at p, and at least 8 characters lie from p to
// `end`. The value is the one take_digits gives. The shape is read off
// the first non-digits of the chunks, without a loop: the scan of the next
// value waits for the end of this one.
inline ShortNumber take_short(const char* p, const char* end, std::uint64_t chunk) {
  static constexpr std::uint64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  constexpr ShortNumber kNone{0, 0, 0};
  // The first non-digit is exact in the marks, and so is the next one after
  // a point (digits and points carry nothing into the bytes after them).
  auto byte = [](std::uint64_t c, int k) { return static_cast<char>(c >> (8 * k)); };
  auto after = [](std::uint64_t marks, int k) { return k == 7 ? 0 : marks & (~0ull << (8 * k + 8)); };
  const std::uint64_t marks = non_digits(chunk);
  // Without the point the digits run from the first byte of `low` on into
  // `high`.
  std::uint64_t low = chunk, high = 0;
  int length, point;
  if (marks != 0) {
    const int k = std::countr_zero(marks) / 8;
    if (byte(chunk, k) != '.') {  // an integer of up to 7 digits
      length = point = k;
    } else if (const std::uint64_t rest = after(marks, k); rest != 0) {  // a decimal of up to 7 characters
      point = k;
      length = std::countr_zero(rest) / 8;
      low = without_point(chunk, k);
    } else {  // the point here, the number goes on past the chunk
      const std::uint64_t next = chunk_before(p + 8, end);
      const std::uint64_t next_marks = non_digits(next);
      if (next_marks == 0) return kNone;  // 16 characters or more: the general scan
      point = k;
      length = 8 + std::countr_zero(next_marks) / 8;
      low = without_point(chunk, k) | (next << 56);
      high = next >> 8;
    }
  } else {  // 8 digits, and the number goes on
    const std::uint64_t next = chunk_before(p + 8, end);
    const std::uint64_t next_marks = non_digits(next);
    if (next_marks == 0) return kNone;
    const int k = std::countr_zero(next_marks) / 8;
    high = next;
    if (byte(next, k) != '.') {
      length = point = 8 + k;
    } else {
      const std::uint64_t rest = after(next_marks, k);
      if (rest == 0) return kNone;
      point = 8 + k;
      length = 8 + std::countr_zero(rest) / 8;
      high = without_point(next, k);
    }
  }
  const int n = point < length ? length - 1 : length;
  if (n == 0) return kNone;
  const std::uint64_t m =
      n <= 8 ? digits_value(low, n) : digits_value(low, 8) * kScale[n - 8] + digits_value(high, n - 8);
  return {m, length, point < length ? length - 1 - point : 0};
}

// The 29 bits of a double (of the float's normal range) that a float drops:
// 1 followed by zeros when it lies halfway between two neighbouring floats.
inline std::uint64_t dropped_bits(double q) { return std::bit_cast<std::uint64_t>(q) & 0x1FFFFFFFull; }
constexpr std::uint64_t kMidpointBits = 0x10000000ull;

// The float nearest m / 10^k, ties to even, for m < 2^53 and k <= 22 (the
// operands of the double division are exact). The quotient q is the double
// nearest the exact x = m / 10^k, and rounding is monotonic, so x and q lie
// on the same side of every float midpoint unless q is one: only then is
// the float of q in doubt, and the remainder m - q * 10^k, which fma gives
// exactly (the remainder of a correctly rounded quotient is a double), tells
// on which side of q the exact value lies.
inline float float_of_quotient(std::uint64_t m, int k) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double dm = static_cast<double>(m);
  const double q = dm / kPowers[k];
  float f = static_cast<float>(q);
  if (dropped_bits(q) == kMidpointBits) [[unlikely]] {
    const double r = std::fma(-q, kPowers[k], dm);  // x - q has the sign of r
    if (r != 0 && (static_cast<double>(f) > q) != (r > 0))
      f = std::nextafter(f, r > 0 ? std::numeric_limits<float>::infinity() : 0.0f);
  }
  return f;
}

// Plain decimals ("-12.346", "50000.125") whose digits make an integer below
// 2^53 and that have at most 22 decimals: every decimal of up to 15
// significant digits, so every one a float needs. The result is correctly
// rounded (ties to even), as strtof and strtod give it. Returns the end of
// the number, or nullptr when the text does not start with such a number.
template <typename T>
inline const char* scan_plain(const char* p, const char* end, T& out) {
  constexpr std::uint64_t kExactMantissa = 1ull << 53;
  constexpr int kMaxDecimals = 22;
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (p == end) return nullptr;
  std::uint64_t m = 0;
  int decimals = 0;
  const char* q = nullptr;
  // Signs of coordinates are unpredictable: taken without a jump. The
  // characters after a sign are loaded beside those at p, so that the scan
  // does not wait for the sign.
  const bool neg = *p == '-';
  const bool sign = neg || *p == '+';
  if (end - p >= 9) {
    std::uint64_t at0, at1;
    std::memcpy(&at0, p, 8);
    std::memcpy(&at1, p + 1, 8);
    const ShortNumber s = take_short(p + sign, end, sign ? at1 : at0);
    if (s.length != 0) {
      q = p + sign + s.length;
      m = s.m;
      decimals = s.decimals;
    }
  }
  p += sign ? 1 : 0;
  if (q != nullptr) {
    p = q;  // at most 15 digits: m < 2^53
  } else {
    const char* const first = p;
    m = 0;
    int digits = 0;
    decimals = 0;
    p = take_digits(p, end, m, digits);
    if (p < end && *p == '.') {
      p = take_digits(p + 1, end, m, decimals);
      digits += decimals;
    }
    if (digits == 0 || decimals > kMaxDecimals) return nullptr;
    if (digits > 19) {  // m may have wrapped unless most of them are leading zeros
      int leading = 0;
      for (const char* c = first; c < p && (*c == '0' || *c == '.'); ++c) leading += *c == '0';
      if (digits - leading > 19) return nullptr;
    }
    if (m >= kExactMantissa) return nullptr;
  }
  T v;
  if constexpr (std::is_same_v<T, float>) {
    // m times 10^-k in double lies within 2^-52 (relative, two roundings),
    // so within 2 units of its last place, of the exact quotient: rounded
    // to float it gives the float of the quotient unless a midpoint between
    // floats lies that near. Within 4 units of one the exact quotient
    // decides.
    static constexpr double kInverse[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                          1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                          1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
    const double near = static_cast<double>(static_cast<std::int64_t>(m)) * kInverse[decimals];  // m < 2^53
    if (dropped_bits(near) - (kMidpointBits - 4) <= 8) [[unlikely]]
      v = float_of_quotient(m, decimals);
    else
      v = static_cast<float>(near);
  } else {
    v = static_cast<T>(m) / kPowers[decimals];
  }
  out = neg ? -v : v;
  return p;
}

}  // namespace kvl::platform::decimal_scan
