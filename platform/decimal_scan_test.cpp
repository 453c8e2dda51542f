// The fast decimal scanner and the list-directed reader against the C
// library's correctly rounded strtof/strtod, over random decimal texts,
// halfway cases and the edges of the exact ranges.
#include "platform/decimal_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"

namespace kvl::platform {
namespace {

// A random plain decimal: optional sign, 1 to 19 digits (leading zeros
// allowed), the point anywhere or nowhere.
std::string random_decimal(std::mt19937_64& rng) {
  std::string s;
  switch (rng() % 3) {
    case 0: s = "-"; break;
    case 1: s = rng() % 4 == 0 ? "+" : ""; break;
    default: break;
  }
  // Short numbers most often: they are the fast path's.
  const int len = rng() % 2 == 0 ? 1 + static_cast<int>(rng() % 8) : 1 + static_cast<int>(rng() % 19);
  const int point = static_cast<int>(rng() % static_cast<unsigned>(len + 2)) - 1;  // -1: none
  for (int i = 0; i < len; ++i) {
    if (i == point) s += '.';
    s += static_cast<char>('0' + rng() % 10);
  }
  if (point == len) s += '.';
  return s;
}

// What follows a number in a record: separators, the end, or more text so
// that eight bytes can be read at once.
const char* const kTails[] = {"", " ", ",", "/", "  12345678", ",9.25 7", ".5", "x"};

template <typename T>
T c_parse(const char* s, char** stop) {
  if constexpr (std::is_same_v<T, float>)
    return std::strtof(s, stop);
  else
    return std::strtod(s, stop);
}

// Significant digits of a plain decimal text (sign, digits, point) up to
// `stop`.
int significant_digits(const char* s, const char* stop) {
  int significant = 0;
  bool leading = true;
  for (const char* c = s; c < stop; ++c) {
    if (*c < '0' || *c > '9') continue;
    if (*c != '0') leading = false;
    if (!leading) ++significant;
  }
  return significant;
}

template <typename T>
void scan_matches_c_library(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  int fast = 0;
  for (int k = 0; k < 1000000; ++k) {
    const std::string number = random_decimal(rng);
    const std::string text = number + kTails[rng() % std::size(kTails)];
    char* stop;
    const T expect = c_parse<T>(text.c_str(), &stop);
    T got = -1;
    const char* end = decimal_scan::scan_plain(text.data(), text.data() + text.size(), got);
    if (end == nullptr) {
      // Only numbers of more than 15 significant digits (whose digits may
      // make 2^53 or more) may be refused.
      ASSERT_GT(significant_digits(text.c_str(), stop), 15) << text;
      continue;
    }
    ++fast;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(got)),
              std::bit_cast<std::uint32_t>(static_cast<float>(expect)))
        << text;
    ASSERT_EQ(got, expect) << text;
    ASSERT_EQ(end, stop) << text;
    // The out-of-line entry point gives the same.
    T again = -1;
    ASSERT_EQ(scan_plain_decimal(text.data(), text.data() + text.size(), again), end);
    ASSERT_EQ(again, got);
  }
  EXPECT_GT(fast, 800000);
}

TEST(DecimalScan, FloatsAreThoseOfStrtof) { scan_matches_c_library<float>(1); }
TEST(DecimalScan, DoublesAreThoseOfStrtod) { scan_matches_c_library<double>(2); }

// Halfway cases between neighbouring floats (exact decimal expansions), the
// neighbours of the exact mantissa limit and the edges of the digit window.
std::vector<std::string> hard_cases(std::mt19937_64& rng) {
  std::vector<std::string> v = {"16777215", "16777216", "16777217", "16777218", "16777219", "33554433",
                                "1677721.5", "167772.17", "9999999", "99999999", "0.0000001", "1234567.",
                                ".1234567", "0.1", "0.2", "0.3", "1048.875", "-1000.000", "999.9999",
                                "0", "-0", "0.", "-0.0", "000000000000000000001", "3.4028235e38",
                                "0.00000000000000000000000000000000000000000000140129846432481707",
                                // Exact ties of 8 and 9 digits: to even.
                                "8388608.5", "8388609.5", "-8388610.5", "33554435", "67108870", "4194304.25",
                                "4194304.75", "999999999", "99999.999", "-9999.999", "50000.123",
                                // Leading zeros beyond 19 digits.
                                "0000000000000000000000012345.678", "0.0000000000000000000012345"};
  // Every decimal m * 10^-k of 9 digits whose quotient in double falls on a
  // midpoint between floats without being one (a search of all of them).
  const struct {
    int m, k;
  } on_midpoint[] = {{248237791, 20}, {265092267, 13}, {477805429, 14}, {496475582, 20},
                     {530184534, 13}, {544286477, 18}, {682972221, 16}, {702990899, 20},
                     {939430711, 17}, {967498269, 19}, {955610858, 14}, {992951164, 20}};
  for (const auto& c : on_midpoint) {
    const std::string digits = std::to_string(c.m);
    v.push_back("0." + std::string(static_cast<std::size_t>(c.k) - digits.size(), '0') + digits);
  }
  char buf[128];
  for (int k = 0; k < 20000; ++k) {
    // A float of a random size from 1e-3 to 1e7 and its upper neighbour.
    const float f = static_cast<float>(std::ldexp(1.0 + static_cast<double>(rng() % (1u << 23)) / 8388608.0,
                                                  static_cast<int>(rng() % 34) - 10));
    const double mid = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 1e30f))) / 2;
    // 60 decimals are exact for every midpoint of this range.
    const auto r = std::to_chars(buf, buf + sizeof buf, mid, std::chars_format::fixed, 60);
    std::string s(buf, r.ptr);
    while (s.back() == '0') s.pop_back();
    v.push_back(s);
    // Just below and just above the midpoint.
    std::string below = s, above = s;
    below.back() = static_cast<char>(below.back() - 1);  // the last digit is 5
    above += '1';
    v.push_back(below);
    v.push_back(above);
    // The decimals of 9 significant digits nearest the midpoint, and their
    // neighbours: the hardest texts a float is written with.
    const auto r9 = std::to_chars(buf, buf + sizeof buf, mid, std::chars_format::scientific, 8);
    const std::string sci(buf, r9.ptr);
    double near9 = 0;
    std::from_chars(sci.data(), sci.data() + sci.size(), near9);
    for (int step = -1; step <= 1; ++step) {
      const double x = near9 + step * std::pow(10.0, std::floor(std::log10(near9)) - 8);
      const int after = std::max(0, 8 - static_cast<int>(std::floor(std::log10(x))));
      const auto rf = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, after);
      v.emplace_back(buf, rf.ptr);
    }
  }
  return v;
}

TEST(DecimalScan, ListReadIsCorrectlyRounded) {
  // Values in fixed-width fields and free form, read list-directed into
  // floats and doubles, must be what strtof and strtod make of them.
  std::mt19937_64 rng(3);
  std::vector<std::string> numbers = hard_cases(rng);
  for (int k = 0; k < 300000; ++k) numbers.push_back(random_decimal(rng));
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::string& n = numbers[i];
    std::string record;
    if (n.size() < 10) record.append(10 - n.size(), ' ');  // a right-justified field
    record += n;
    record += i % 2 == 0 ? "  -1001" : ",5";
    float f = -1;
    double d = -1;
    int code = 0;
    ASSERT_EQ(read_list_internal(ftext(record), f, code), kOk) << record;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(std::strtof(n.c_str(), nullptr)))
        << record;
    ASSERT_EQ(code, i % 2 == 0 ? -1001 : 5) << record;
    ASSERT_EQ(read_list_internal(ftext(record), d, code), kOk) << record;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(std::strtod(n.c_str(), nullptr)))
        << record;
  }
}

}  // namespace
}  // namespace kvl::platform
