// The scanner of plain decimals ("-12.346") behind scan_plain_decimal, inline
// so that the list-directed reader takes it without a call. Digits are read
// eight characters at a time; the conversion is exact (see scan_plain).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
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

// Marks the bytes of `chunk` equal to '.': 0x80 in exactly those bytes.
inline std::uint64_t points(std::uint64_t chunk) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t t = chunk ^ 0x2E2E2E2E2E2E2E2Eull;  // zero bytes where points are
  return ~(((t & kLow7) + kLow7) | t | kLow7);
}

// The common short number in the 8 characters of `chunk` (read at p):
// digits with at most one point, followed inside the chunk by a character
// that is neither. Sets the digits' value, their count and the decimals;
// returns the end of the number, or nullptr when the number is not of that
// form (the general scan then decides). The result is the one take_digits
// gives. The end is found in one step from the chunk, not by a second
// search after the point: the scan of the next value waits for it.
inline const char* take_short(const char* p, std::uint64_t chunk, std::uint64_t& m, int& digits, int& decimals) {
  const std::uint64_t dots = points(chunk);
  const std::uint64_t stops = non_digits(chunk) & ~((dots >> 7) * 0xFF);  // neither digit nor point
  if (stops == 0) return nullptr;  // the number may go on past the chunk
  const int stop = std::countr_zero(stops) / 8;
  const std::uint64_t inside = dots & ((1ull << (8 * stop)) - 1);  // stop <= 7
  int n = stop;
  int frac = 0;
  std::uint64_t packed = chunk;
  if (inside != 0) {
    if ((inside & (inside - 1)) != 0) return nullptr;  // a second point
    // The fraction's digits move down one byte over the point.
    const int k1 = std::countr_zero(inside) / 8;
    const std::uint64_t low = (1ull << (8 * k1)) - 1;
    packed = (chunk & low) | ((chunk >> 8) & ~low);
    n = stop - 1;
    frac = stop - 1 - k1;
  }
  if (n == 0) return nullptr;
  m = digits_value(packed, n);
  digits = n;
  decimals = frac;
  return p + stop;
}

// Plain decimals ("-12.346") whose digits and power of ten are both exact in
// T: one division of exact operands is correctly rounded. Returns the end of
// the number, or nullptr when the text does not start with such a number.
template <typename T>
inline const char* scan_plain(const char* p, const char* end, T& out) {
  constexpr std::uint64_t kExactMantissa = std::is_same_v<T, float> ? (1u << 24) : (1ull << 53);
  constexpr int kExactPower = std::is_same_v<T, float> ? 10 : 22;
  static constexpr T kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (p == end) return nullptr;
  std::uint64_t m = 0;
  int digits = 0;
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
    q = take_short(p + sign, sign ? at1 : at0, m, digits, decimals);
  }
  p += sign ? 1 : 0;
  if (q != nullptr) {
    p = q;  // at most 7 digits: exact in either type
  } else {
    m = 0;
    digits = decimals = 0;
    p = take_digits(p, end, m, digits);
    if (p < end && *p == '.') {
      p = take_digits(p + 1, end, m, decimals);
      digits += decimals;
    }
    if (digits == 0 || digits > 16 || m >= kExactMantissa || decimals > kExactPower) return nullptr;
  }
  T v;
  if constexpr (std::is_same_v<T, float>) {
    // Up to 6 decimals, m times 10^-k in double lies within 2^-52 of the
    // quotient, while a quotient of a 24-bit m is at least 2^-45 (relative)
    // away from any midpoint between floats: rounding to float is exact.
    static constexpr double kInverse[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6};
    if (decimals <= 6)
      v = static_cast<float>(static_cast<double>(m) * kInverse[decimals]);
    else
      v = static_cast<float>(m) / kPowers[decimals];
  } else {
    v = static_cast<T>(m) / kPowers[decimals];
  }
  out = neg ? -v : v;
  return p;
}

}  // namespace kvl::platform::decimal_scan
