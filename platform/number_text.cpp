#include "platform/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/decimal_scan.h"

namespace kvl::platform {

namespace {

// Exact significant digits of a double: at most 767 for a double, 112 for a
// value that came from a float.
constexpr int kMaxDigits = 800;

// A decimal value 0.D1 D2 ... Dn x 10^exp10, digits as characters.
struct Decimal {
  char d[kMaxDigits + 2];
  int n = 0;
  int exp10 = 0;
};

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

// Writes the digits of u (no leading zeros; "" for 0) ending at `end`;
// returns the first digit.
char* utoa_back(char* end, std::uint64_t u) {
  char* p = end;
  while (u >= 100) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const unsigned r = static_cast<unsigned>(u % 100);
    u /= 100;
    p -= 2;
    p[0] = pairs[2 * r];
    p[1] = pairs[2 * r + 1];
  }
  if (u >= 10) {
    p -= 2;
    p[0] = static_cast<char>('0' + u / 10);
    p[1] = static_cast<char>('0' + u % 10);
  } else if (u > 0) {
    *--p = static_cast<char>('0' + u);
  }
  return p;
}

// The exact decimal expansion of |v| (finite, not zero).
void exact_decimal(double v, bool from_float, Decimal& out) {
  char buf[kMaxDigits + 16];
  const int precision = from_float ? 120 : 770;
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, precision);
  // "d.ddd...e+XX"
  const char* p = buf;
  const char* end = r.ptr;
  int n = 0;
  out.d[n++] = *p++;
  if (p < end && *p == '.') ++p;
  while (p < end && *p != 'e') out.d[n++] = *p++;
  int e = 0;
  if (p < end) {
    ++p;
    std::from_chars(*p == '+' ? p + 1 : p, end, e);
  }
  while (n > 0 && out.d[n - 1] == '0') --n;
  out.n = n;
  out.exp10 = e + 1;
}

// Rounds to the first k digits, ties away from zero (the expansion is exact,
// so a next digit of 5 or more means at least half). k may exceed n.
void round_to(Decimal& g, int k) {
  if (k < 0) {
    g.n = 0;
    return;
  }
  if (k >= g.n) return;  // exact already (missing digits are zeros)
  const bool up = g.d[k] >= '5';
  g.n = k;
  if (!up) {
    while (g.n > 0 && g.d[g.n - 1] == '0') --g.n;
    return;
  }
  int i = k - 1;
  while (i >= 0 && g.d[i] == '9') --i;
  if (i < 0) {  // all nines, or nothing kept: becomes 1 at the next power
    g.d[0] = '1';
    g.n = 1;
    g.exp10 += 1;
    return;
  }
  g.d[i] += 1;
  g.n = i + 1;
}

void fill(char* out, int w, char c) { std::memset(out, c, static_cast<std::size_t>(w)); }

// Writes Inf or NaN right-justified; false when nothing fits.
bool put_special(char* out, int w, double v) {
  if (std::isnan(v)) {
    if (w < 3) return false;
    fill(out, w - 3, ' ');
    std::memcpy(out + w - 3, "NaN", 3);
    return true;
  }
  const bool neg = v < 0;
  const char* text = w >= 8 + (neg ? 1 : 0) ? "Infinity" : "Inf";
  const int len = static_cast<int>(std::strlen(text)) + (neg ? 1 : 0);
  if (len > w) return false;
  fill(out, w - len, ' ');
  char* p = out + w - len;
  if (neg) *p++ = '-';
  std::memcpy(p, text, static_cast<std::size_t>(len - (neg ? 1 : 0)));
  return true;
}

// Starts a right-justified field of `need` characters: the blanks before
// it, the sign and the optional leading zero. Null when it does not fit (the
// field is then w asterisks).
char* start_field(char* out, int w, int need, bool neg, bool lead_zero) {
  if (need > w) {
    fill(out, w, '*');
    return nullptr;
  }
  char* p = out;
  fill(p, w - need, ' ');
  p += w - need;
  if (neg) *p++ = '-';
  if (lead_zero) *p++ = '0';
  return p;
}

// Lays out a fixed field from the digits of the value rounded to d decimals.
void layout_fixed(char* out, int w, int d, bool neg, const char* digits, int n, int exp10) {
  const int intlen = exp10 > 0 ? exp10 : 0;
  int need = (neg ? 1 : 0) + intlen + 1 + d;
  bool lead_zero = intlen == 0;
  if (lead_zero) {
    if (need + 1 <= w || d == 0)
      ++need;
    else
      lead_zero = false;
  }
  char* p = start_field(out, w, need, neg, lead_zero);
  if (p == nullptr) return;
  for (int i = 0; i < intlen; ++i) *p++ = i < n ? digits[i] : '0';
  *p++ = '.';
  for (int i = 0; i < d; ++i) {
    const int pos = exp10 + i;
    *p++ = (pos >= 0 && pos < n) ? digits[pos] : '0';
  }
}

}  // namespace

int put_integer(char* out, std::int64_t v) {
  char buf[24];
  char* end = buf + sizeof buf;
  const std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  char* p = utoa_back(end, u);
  if (u == 0) *--p = '0';
  if (v < 0) *--p = '-';
  const int len = static_cast<int>(end - p);
  std::memcpy(out, p, static_cast<std::size_t>(len));
  return len;
}

void put_integer_field(char* out, int w, std::int64_t v) {
  if (w <= 0) return;
  char buf[24];
  const int len = put_integer(buf, v);
  if (len > w) {
    fill(out, w, '*');
    return;
  }
  fill(out, w - len, ' ');
  std::memcpy(out + w - len, buf, static_cast<std::size_t>(len));
}

void put_fixed_field(char* out, int w, int d, double v, bool is_float) {
  if (w <= 0) return;
  if (!std::isfinite(v)) {
    if (!put_special(out, w, v)) fill(out, w, '*');
    return;
  }
  const bool neg = std::signbit(v);  // -0.0 keeps its sign
  // Fast path: a float times 10^d (d <= 12) is exact in a double, because
  // the 24-bit mantissa times 5^d needs at most 52 bits.
  if (is_float && d <= 12) {
    const double y = std::fabs(v) * kPow10[d];
    if (y < 4503599627370496.0) {  // 2^52: y + 0.5 is exact
      const auto r = static_cast<std::uint64_t>(y + 0.5);
      char buf[24];
      char* end = buf + sizeof buf;
      char* first = utoa_back(end, r);
      const int n = static_cast<int>(end - first);
      layout_fixed(out, w, d, neg, first, n, n - d);
      return;
    }
  }
  Decimal g;
  if (v == 0) {
    g.n = 0;
    g.exp10 = 0;
  } else {
    exact_decimal(v, is_float, g);
    round_to(g, g.exp10 + d);
  }
  if (g.n == 0) g.exp10 = 0;
  layout_fixed(out, w, d, neg, g.d, g.n, g.exp10);
}

void put_exponent_field(char* out, int w, int d, double v) {
  if (w <= 0) return;
  if (!std::isfinite(v)) {
    if (!put_special(out, w, v)) fill(out, w, '*');
    return;
  }
  const bool neg = std::signbit(v);  // -0.0 keeps its sign
  Decimal g;
  int x = 0;
  if (v != 0) {
    exact_decimal(v, false, g);
    round_to(g, d);
    x = g.exp10;
    if (g.n == 0) x = 0;  // d == 0 and below half: written as zero
  } else {
    g.n = 0;
  }
  const int ax = x < 0 ? -x : x;
  if (ax > 999) {
    fill(out, w, '*');
    return;
  }
  int need = (neg ? 1 : 0) + 1 + d + 4;
  bool lead_zero = need + 1 <= w;
  if (lead_zero) ++need;
  char* p = start_field(out, w, need, neg, lead_zero);
  if (p == nullptr) return;
  *p++ = '.';
  for (int i = 0; i < d; ++i) *p++ = i < g.n ? g.d[i] : '0';
  if (ax <= 99) {
    *p++ = 'E';
    *p++ = x < 0 ? '-' : '+';
    *p++ = static_cast<char>('0' + ax / 10);
    *p++ = static_cast<char>('0' + ax % 10);
  } else {
    *p++ = x < 0 ? '-' : '+';
    *p++ = static_cast<char>('0' + ax / 100);
    *p++ = static_cast<char>('0' + ax / 10 % 10);
    *p++ = static_cast<char>('0' + ax % 10);
  }
}

int put_list_real(char* out, double v, int sig) {
  char* p = out;
  if (!std::isfinite(v)) {
    if (std::isnan(v)) {
      std::memcpy(p, "NaN", 3);
      return 3;
    }
    if (v < 0) *p++ = '-';
    std::memcpy(p, "Infinity", 8);
    return static_cast<int>(p - out) + 8;
  }
  if (v == 0) {
    *p++ = '0';
    *p++ = '.';
    fill(p, sig - 1, '0');
    return static_cast<int>(p - out) + sig - 1;
  }
  Decimal g;
  exact_decimal(v, sig <= 9, g);
  round_to(g, sig);
  const int x = g.exp10;
  auto digit = [&](int i) { return i < g.n ? g.d[i] : '0'; };
  if (v < 0) *p++ = '-';
  if (x == 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < sig; ++i) *p++ = digit(i);
  } else if (x > 0 && x <= sig) {
    for (int i = 0; i < x; ++i) *p++ = digit(i);
    *p++ = '.';
    for (int i = x; i < sig; ++i) *p++ = digit(i);
  } else {
    *p++ = digit(0);
    *p++ = '.';
    for (int i = 1; i < sig; ++i) *p++ = digit(i);
    *p++ = 'E';
    const int e = x - 1;
    *p++ = e < 0 ? '-' : '+';
    const int ae = e < 0 ? -e : e;
    if (ae >= 100) *p++ = static_cast<char>('0' + ae / 100);
    *p++ = static_cast<char>('0' + ae / 10 % 10);
    *p++ = static_cast<char>('0' + ae % 10);
  }
  return static_cast<int>(p - out);
}

bool parse_list_integer(std::string_view s, std::int32_t& out) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return false;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    const unsigned c = static_cast<unsigned char>(s[i]) - '0';
    if (c > 9) return false;
    v = v * 10 + c;
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

namespace {

using decimal_scan::scan_plain;

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// Rewrites a real in the plain form the standard parser takes: digits,
// 'e', exponent. Returns the length, 0 when the text is not a real; sets
// `special` for Inf and NaN.
constexpr int kMaxMantissa = 780;

int normalise_real(std::string_view s, int implied, char* buf, bool& neg, int& special) {
  std::size_t i = 0;
  neg = false;
  special = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  const std::string_view rest = s.substr(i);
  if (iequal(rest, "inf") || iequal(rest, "infinity")) {
    special = 1;
    return 1;
  }
  if (iequal(rest, "nan")) {
    special = 2;
    return 1;
  }
  int n = 0;
  int digits = 0;
  long long exp_adjust = 0;
  bool point = false;
  bool leading = true;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      if (point) --exp_adjust;
      if (leading && c == '0') continue;
      leading = false;
      if (n < kMaxMantissa) {
        buf[n++] = c;
      } else {
        ++exp_adjust;  // digit dropped beyond any effect on rounding
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return 0;
  long long e = 0;
  if (i < s.size()) {
    const char c = s[i];
    bool letter = c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q';
    if (!letter && c != '+' && c != '-') return 0;
    if (letter) ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    if (i == s.size()) return 0;
    for (; i < s.size(); ++i) {
      const unsigned dch = static_cast<unsigned char>(s[i]) - '0';
      if (dch > 9) return 0;
      if (e < 100000) e = e * 10 + dch;
    }
    if (eneg) e = -e;
  }
  if (!point) exp_adjust -= implied;
  if (n == 0) buf[n++] = '0';
  e += exp_adjust;
  if (e > 100000) e = 100000;
  if (e < -100000) e = -100000;
  buf[n++] = 'e';
  const auto r = std::to_chars(buf + n, buf + n + 12, e);
  return static_cast<int>(r.ptr - buf);
}

template <typename T>
bool parse_simple_decimal(std::string_view s, T& out) {
  T v;
  const char* end = s.data() + s.size();
  const char* const q = scan_plain(s.data(), end, v);
  if (q == nullptr || q != end) return false;
  out = v;
  return true;
}

template <typename T>
bool parse_real_t(std::string_view s, T& out, int implied) {
  if (implied == 0 && parse_simple_decimal(s, out)) return true;
  // Next the plain forms the standard parser takes as they are.
  if (implied == 0 && !s.empty() && s[0] != '+') {
    T v;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
      out = v;
      return true;
    }
  }
  char buf[kMaxMantissa + 24];
  bool neg;
  int special;
  const int n = normalise_real(s, implied, buf, neg, special);
  if (n == 0) return false;
  T v;
  if (special == 1) {
    v = std::numeric_limits<T>::infinity();
  } else if (special == 2) {
    v = std::numeric_limits<T>::quiet_NaN();
  } else {
    const auto r = std::from_chars(buf, buf + n, v);
    if (r.ec == std::errc::result_out_of_range) {
      // Too small flushes toward zero; too large is an error.
      double d;
      const auto rd = std::from_chars(buf, buf + n, d);
      if (rd.ec == std::errc::result_out_of_range) {
        // Decide by the exponent's sign: tiny values become zero.
        const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(n)));
        if (e == nullptr || e[1] != '-') return false;
        d = 0;
      }
      if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
      v = static_cast<T>(d);
    } else if (r.ec != std::errc()) {
      return false;
    }
  }
  out = neg ? -v : v;
  return true;
}

}  // namespace

const char* scan_plain_decimal(const char* p, const char* end, float& out) { return scan_plain(p, end, out); }
const char* scan_plain_decimal(const char* p, const char* end, double& out) { return scan_plain(p, end, out); }

bool parse_real(std::string_view s, double& out, int implied_decimals) {
  return parse_real_t(s, out, implied_decimals);
}

bool parse_real(std::string_view s, float& out, int implied_decimals) {
  return parse_real_t(s, out, implied_decimals);
}

}  // namespace kvl::platform
