/*
 * Checks list-directed reading and writing against records held in memory. Lines hands out table
 * rows as a record source, and the two helpers turn ordinary arguments into item arrays for
 * list_read and list_write. The cases cover separators, repeats, number forms, errors and exact
 * output text; random values then test rounding and the round trip. The last test uses the
 * variants that work on a fixed-length text.
 */
#include "platform/list_directed.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/units.h"

namespace kvl::platform {
namespace {

// Records served from a table, as a file unit would.
class Lines : public RecordSource {
 public:
  explicit Lines(std::vector<std::string> l) : lines_(std::move(l)) {}
  int next(std::string_view& r) override {
    if (at_ >= lines_.size()) return kEndOfFile;
    // The view points into lines_, which does not change after construction, so it holds for as
    // long as this object lives.
    r = lines_[at_++];
    return kOk;
  }
  std::size_t used() const { return at_; }

 private:
  std::vector<std::string> lines_;
  std::size_t at_ = 0;
};

// Reads into the caller's own variables, which may differ in type. At least one is needed, because
// an array cannot have zero elements.
template <typename... A>
int read_lines(Lines& src, A&&... vars) {
  const InItem items[] = {in_item(std::forward<A>(vars))...};
  return list_read(items, src);
}

template <typename... A>
std::string write(const A&... values) {
  LineBuffer line;
  const OutItem items[] = {out_item(values)...};
  list_write(items, line);
  // Copies the text out, since the view would not outlive the local buffer.
  return std::string(line.view());
}

TEST(ListDirected, SeparatorsAndSpanningRecords) {
  // opt02: real, integer, integer, real, real; the same split over lines.
  for (const auto& lines : {std::vector<std::string>{"1.5, 2, 3, 4.5 6.0"},
                            std::vector<std::string>{"1.5, 2,", " 3", "4.5\t6.0 extra"}}) {
    Lines src(lines);
    float a = 0, d = 0, e = 0;
    int b = 0, c = 0;
    ASSERT_EQ(read_lines(src, a, b, c, d, e), kOk);
    EXPECT_EQ(a, 1.5f);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(d, 4.5f);
    EXPECT_EQ(e, 6.0f);
  }
  // A comma after a record's end still separates: no null value.
  Lines spread({"1", " , 2"});
  // q starts at 0, so a comma wrongly taken as a null value would show as 0 instead of 2.
  int p = 0, q = 0;
  ASSERT_EQ(read_lines(spread, p, q), kOk);
  EXPECT_EQ(q, 2);
  // Each read starts at the next record: the rest of a record is skipped.
  Lines src({"1 2 3", "4 5", "6"});
  int x = 0, y = 0;
  ASSERT_EQ(read_lines(src, x), kOk);
  ASSERT_EQ(read_lines(src, x, y), kOk);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 5);
  ASSERT_EQ(read_lines(src, x), kOk);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(read_lines(src, x), kEndOfFile);
}

TEST(ListDirected, RepeatsNullsAndSlash) {
  // In the first record the comma after 7.5 only separates and the next one makes the null value;
  // with 2* that covers five elements, so a[5] comes from the second record.
  Lines src({"2*7.5, ,2*", "4", "1 / 9", "9, 2*,8"});
  float a[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(read_lines(src, std::span<float>(a)), kOk);
  EXPECT_EQ(a[0], 7.5f);
  EXPECT_EQ(a[1], 7.5f);
  EXPECT_EQ(a[2], -1);  // null value between the commas
  EXPECT_EQ(a[3], -1);  // 2* : two null values
  EXPECT_EQ(a[4], -1);
  EXPECT_EQ(a[5], 4.0f);
  int i = 0, j = -1;
  ASSERT_EQ(read_lines(src, i, j), kOk);  // the slash ends the read
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, -1);
  int k[4] = {0, 0, 0, 0};
  // 9 goes to k[0], 2* skips k[1] and k[2], and the comma after it only separates, so 8 lands in
  // k[3].
  ASSERT_EQ(read_lines(src, std::span<int>(k)), kOk);
  EXPECT_EQ(k[0], 9);
  EXPECT_EQ(k[1], 0);
  EXPECT_EQ(k[3], 8);
}

TEST(ListDirected, NumberForms) {
  struct Case {
    const char* text;
    double value;
  };
  // "1.0+2" has an exponent without a letter: 1.0 times 10^2. "1E-50" is below float's range and
  // must read as zero there, not as an error.
  const Case reals[] = {{"1.5D2", 150}, {"1.5d-1", 0.15}, {"-2.5E+1", -25}, {"+3", 3},   {".5", 0.5},
                        {"5.", 5},      {"1.0+2", 100},   {"7q0", 7},       {"1E-50", 1e-50}, {"-0", 0}};
  for (const Case& c : reals) {
    Lines src({c.text});
    // No case expects -99, so a variable that was never stored cannot pass.
    double d = -99;
    ASSERT_EQ(read_lines(src, d), kOk) << c.text;
    EXPECT_DOUBLE_EQ(d, c.value) << c.text;
    Lines src2({c.text});
    float f = -99;
    ASSERT_EQ(read_lines(src2, f), kOk) << c.text;
    EXPECT_FLOAT_EQ(f, static_cast<float>(c.value)) << c.text;
  }
  // An integer refuses even "2.0". The last three fail on the repeat count: missing, zero and
  // signed.
  for (const char* bad : {"1.5", "2.0", "1e3", "12x", "3000000000", "'7'", "--1", "*5", "0*5", "-2*5"}) {
    Lines src({bad});
    int i = 42;
    EXPECT_EQ(read_lines(src, i), kBadSyntax) << bad;
  }
  for (const char* bad : {"1.5.2", "e5", "1e", "abc", "1e40"}) {
    Lines src({bad});
    float f = 42;
    EXPECT_EQ(read_lines(src, f), kBadSyntax) << bad;
  }
  Lines big({"1e40"});
  double d = 0;
  EXPECT_EQ(read_lines(big, d), kOk);
  EXPECT_EQ(d, 1e40);
}

TEST(ListDirected, PlainDecimalsRoundLikeTheGeneralParser) {
  // The fast path for plain decimals against the standard parser, over
  // digits and decimals of every size it takes, inside padded records.
  std::mt19937 rng(11);
  // As 9 is odd, k % 9 and k % 2 together give every number of decimals from 0 to 8 with both
  // signs.
  for (int k = 0; k < 200000; ++k) {
    // Integers below 2^24 are exact in a float.
    const std::uint32_t m = rng() % (1u << 24);
    const int decimals = k % 9;
    std::string text = std::to_string(m);
    const std::size_t dec = static_cast<std::size_t>(decimals);
    // Leaves at least one digit before the point: 42 with 5 decimals is padded to "000042" and
    // becomes "0.00042".
    if (text.size() <= dec) text.insert(0, dec + 1 - text.size(), '0');
    std::string digits = k % 2 == 1 ? "-" : "";
    digits.append(text, 0, text.size() - dec);
    if (dec > 0) digits.append(1, '.').append(text, text.size() - dec, dec);
    float expect = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), expect);
    std::string record = "   ";
    record.append(digits).append("  7,");
    Lines src({record});
    float f = 0;
    int i = 0;
    ASSERT_EQ(read_lines(src, f, i), kOk) << digits;
    ASSERT_EQ(f, expect) << digits;
    // Reading the 7 shows that the position was left right behind the decimal.
    ASSERT_EQ(i, 7);
  }
}

TEST(ListDirected, EndOfFileAndErrorAreTold) {
  Lines empty({});
  float f = 0;
  EXPECT_EQ(read_lines(empty, f), kEndOfFile);
  Lines short_file({"1 2"});
  float a = 0, b = 0, c = -1;
  EXPECT_EQ(read_lines(short_file, a, b, c), kEndOfFile);
  EXPECT_EQ(a, 1.0f);  // values read before the end are kept
  EXPECT_EQ(c, -1.0f);
  Lines bad({"1 x 3", "4"});
  EXPECT_EQ(read_lines(bad, a, b, c), kBadSyntax);
  // The failed read stopped inside its record, but a new read always fetches the next one.
  EXPECT_EQ(read_lines(bad, a), kOk);  // the bad record is left behind
  EXPECT_EQ(a, 4.0f);
}

TEST(ListDirected, WrittenForm) {
  EXPECT_EQ(write("nb,nbb", 250001, 12), " nb,nbb 250001 12");
  EXPECT_EQ(write(1.0f), " 1.00000000");
  EXPECT_EQ(write(-12.3456f), " -12.3456001");
  EXPECT_EQ(write(99999.0f), " 99999.0000");
  // Zero is written before the sign is considered, so -0.0 loses its minus.
  EXPECT_EQ(write(0.0f, -0.0f), " 0.00000000 0.00000000");
  EXPECT_EQ(write(0.25f), " 0.250000000");
  // Stored as a float, 0.01 lies just below 0.01, and values under 0.1 take the exponent form.
  EXPECT_EQ(write(0.01f), " 9.99999978E-03");
  EXPECT_EQ(write(1.0e9f), " 1.00000000E+09");
  // The nearest float is 123456792. Its nine digits all stand before the point, which is still
  // written; 1.0e9 above has ten and so needs an exponent.
  EXPECT_EQ(write(123456789.0f), " 123456792.");
  EXPECT_EQ(write(1.0e-40f), " 9.99994610E-41");
  EXPECT_EQ(write(0.1), " 0.10000000000000001");
  EXPECT_EQ(write(1e300), " 1.0000000000000001E+300");
  EXPECT_EQ(write(std::numeric_limits<float>::max()), " 3.40282347E+38");
  EXPECT_EQ(write("text", "as it is "), " text as it is ");
  const int v[] = {1, 2, 3};
  EXPECT_EQ(write(std::span<const int>(v), 4), " 1 2 3 4");
  // The value of a tool information item plus its old file name fits 40.
  char item[40];
  // This is the longest kind of fixed-digit float text: a blank, a minus and 14 characters, 16 in
  // all, so 12 more still fit.
  ASSERT_EQ(write_list_internal(FText(item), -std::numeric_limits<float>::max()), kOk);
  EXPECT_LE(trimmed_length(item, 40) + 12, 40);
}

TEST(ListDirected, FloatsAndDoublesRoundTrip) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int k = 0; k < 20000; ++k) {
    const std::uint32_t b = bits(rng);
    float f;
    std::memcpy(&f, &b, 4);
    if (!std::isfinite(f)) continue;
    const std::string text = write(f);
    Lines src({text});
    float back = 0;
    ASSERT_EQ(read_lines(src, back), kOk) << text;
    // Bits must match except for zero, because a negative zero is written without its sign.
    ASSERT_EQ(std::memcmp(&back, &f, 4) == 0 || (f == 0 && back == 0), true) << text;
  }
  std::uniform_int_distribution<std::uint64_t> bits64;
  for (int k = 0; k < 5000; ++k) {
    const std::uint64_t b = bits64(rng);
    double d;
    std::memcpy(&d, &b, 8);
    if (!std::isfinite(d)) continue;
    const std::string text = write(d);
    Lines src({text});
    double back = 0;
    ASSERT_EQ(read_lines(src, back), kOk) << text;
    ASSERT_TRUE(back == d) << text;
  }
}

TEST(ListDirected, InternalTextIsOneRecord) {
  float z = 0;
  // Only one value is wanted, so the name behind it is never parsed.
  EXPECT_EQ(read_list_internal(ftext("  12.5   outil.zma"), z), kOk);
  EXPECT_EQ(z, 12.5f);
  float v[5];
  // Three values for five elements: there is no further record to go on to.
  EXPECT_EQ(read_list_internal(ftext("1 2 3"), std::span<float>(v)), kEndOfFile);
  char out[12];
  EXPECT_EQ(write_list_internal(FText(out), 1.0f), kOk);
  // The value takes 11 characters and the twelfth is filled with a blank; the 4 characters below
  // cannot hold it.
  EXPECT_EQ(std::string(out, 12), " 1.00000000 ");
  char tiny[4];
  EXPECT_EQ(write_list_internal(FText(tiny), 1.0f), kTooLong);
}

}  // namespace
}  // namespace kvl::platform
