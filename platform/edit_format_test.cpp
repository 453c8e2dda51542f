#include "platform/edit_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "platform/status.h"
#include "platform/units.h"

namespace kvl::platform {
namespace {

// Internal write of one record into a text of 200, trimmed of its padding.
template <typename... A>
std::string fmt(std::string_view format, const A&... values) {
  char buf[200];
  const int st = write_internal(FText(buf), format, values...);
  EXPECT_EQ(st, kOk) << format;
  return std::string(buf, static_cast<std::size_t>(blank_trimmed_length(buf, 200)));
}

std::string fixed(int w, int d, float v) {
  std::string s(static_cast<std::size_t>(w), '?');
  put_fixed_field(s.data(), w, d, v, true);
  return s;
}

std::string fixed64(int w, int d, double v) {
  std::string s(static_cast<std::size_t>(w), '?');
  put_fixed_field(s.data(), w, d, v, false);
  return s;
}

std::string expo(int w, int d, double v) {
  std::string s(static_cast<std::size_t>(w), '?');
  put_exponent_field(s.data(), w, d, v);
  return s;
}

TEST(EditFormat, ResultFileLinesComeOutByteForByte) {
  EXPECT_EQ(fmt("(3F10.3,I6)", 12.3456f, -4.5f, 7.0f, -1003), "    12.346    -4.500     7.000 -1003");
  EXPECT_EQ(fmt("(3F10.2,I6)", 99999.0f, 99999.0f, 99999.0f, -1004), "  99999.00  99999.00  99999.00 -1004");
  // The header: only the first two fields have values, so the record is 20
  // characters long and ends there.
  char header[40];
  ASSERT_EQ(write_internal(FText(header), "(F10.2,2I10,I6)", 2.5f, 0), kOk);
  EXPECT_EQ(std::string(header, 40), "      2.50         0                    ");
  EXPECT_EQ(fmt("(3f13.2,i2)", 12.5f, -4.25f, 10.0f, 1), "        12.50        -4.25        10.00 1");
  EXPECT_EQ(fmt("(f10.3,2i10,i6)", 2.5f, 0, 0, 0), "     2.500         0         0     0");
}

TEST(EditFormat, LiteralsGroupsAndRunTimeFormats) {
  EXPECT_EQ(fmt("(I2,'/',I2,'/',I4,' - ',I2,':',I2,':',I2)", 5, 3, 2026, 9, 7, 0), " 5/ 3/2026 -  9: 7: 0");
  EXPECT_EQ(fmt("(A,I4,A,A)", " Error number ", 12, " : ", "disk"), " Error number   12 : disk");
  EXPECT_EQ(fmt("('.',I10)", 3), ".         3");
  EXPECT_EQ(fmt("(a4,i1,a4)", "pm", 5, ".3"), "  pm5  .3");
  EXPECT_EQ(fmt("(2(I3,'|'))", 1, 2), "  1|  2|");
  EXPECT_EQ(fmt("(3X,A)", "x"), "   x");
  EXPECT_EQ(fmt("('it''s',\"q\")"), "it'sq");
  // The count of a descriptor chosen at run time.
  for (int n = 1; n <= 3; ++n) {
    std::string f = "(a,I";
    f.append(std::to_string(n)).append(",a)");
    std::string expect = "<";
    expect.append(static_cast<std::size_t>(n - 1), ' ').append("7>");
    EXPECT_EQ(fmt(f, "<", 7, ">"), expect);
  }
  EXPECT_EQ(&cached_format("(a,I2,a)"), &cached_format("(a,I2,a)"));
  // Surface data lines: n integers, a blank, the comment.
  const int ints[] = {1, 22, 333};
  EXPECT_EQ(fmt("(3i6,' ',a)", std::span<const int>(ints), ""), "     1    22   333");
  EXPECT_EQ(fmt("(I5,I6,I4,F8.2,' * ',A)", 1, 2, 3, 4.5f, "(c)"), "    1     2   3    4.50 * (c)");
}

TEST(EditFormat, TextFields) {
  EXPECT_EQ(fmt("(A5)", "ab"), "   ab");        // right-justified when wider
  EXPECT_EQ(fmt("(A2)", "abcdef"), "ab");       // leftmost characters
  EXPECT_EQ(fmt("(A,'|')", "ab  "), "ab  |");   // A writes the whole text
  const char padded[4] = {'a', 'b', ' ', ' '};  // blank-padded, no NUL
  EXPECT_EQ(fmt("(A,'|')", padded), "ab  |");
  EXPECT_EQ(fmt("(f10.3,a20)", 1.5f, "   gap"), std::string("     1.500").append(17, ' ').append("gap"));
}

TEST(EditFormat, FixedFieldRounding) {
  struct Case {
    int w, d;
    float v;
    const char* out;
  };
  const Case cases[] = {
      {10, 3, 12.3456f, "    12.346"},
      {10, 3, -0.0001f, "    -0.000"},  // keeps its sign
      {10, 3, -0.0f, "    -0.000"},     // negative zero keeps its sign
      {5, 3, -0.0f, "-.000"},
      {5, 3, 0.0f, "0.000"},
      {10, 3, 0.5f, "     0.500"},
      {4, 3, 0.5f, ".500"},             // leading zero dropped to fit
      {4, 3, -0.5f, "****"},
      {5, 0, 0.3f, "   0."},
      {5, 0, 2.5f, "   3."},            // exact tie: away from zero
      {5, 0, -2.5f, "  -3."},
      {6, 2, 0.125f, "  0.13"},         // exact tie in binary
      {6, 2, 0.375f, "  0.38"},
      {6, 1, 0.35f, "   0.3"},          // 0.35f is below 0.35
      {10, 3, 100000.0f, "100000.000"},
      {10, 3, 1000000.0f, "**********"},
      {10, 2, -100000.0f, "-100000.00"},
      {10, 2, -1000000.0f, "**********"},
      {8, 2, 16777216.0f, "********"},
      {12, 2, 16777216.0f, " 16777216.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixed(c.w, c.d, c.v), c.out) << c.v << " F" << c.w << "." << c.d;
  // Large decimals and values leave the fast path: the exact value decides.
  EXPECT_EQ(fixed(20, 15, 0.1f), "   0.100000001490116");
  EXPECT_EQ(fixed(45, 1, 3.0e38f), "    300000000549775575777803994281145270272.0");
  EXPECT_EQ(fixed64(12, 2, 0.125), "        0.13");
  EXPECT_EQ(fixed64(22, 17, 0.1), "   0.10000000000000001");
  EXPECT_EQ(fixed64(10, 3, -0.0), "    -0.000");
  EXPECT_EQ(fixed(45, 20, -0.0f), std::string(22, ' ') + "-0." + std::string(20, '0'));  // off the fast path
  EXPECT_EQ(fmt("(F10.3,F5.3)", -0.0f, -0.0), "    -0.000-.000");
  EXPECT_EQ(fixed(10, 3, std::numeric_limits<float>::quiet_NaN()), "       NaN");
  EXPECT_EQ(fixed(10, 3, -std::numeric_limits<float>::infinity()), " -Infinity");
  EXPECT_EQ(fixed(2, 1, std::numeric_limits<float>::infinity()), "**");
}

TEST(EditFormat, ExponentFields) {
  EXPECT_EQ(expo(22, 14, 1.0f), "  0.10000000000000E+01");
  EXPECT_EQ(expo(22, 14, 0.1f), "  0.10000000149012E+00");  // the float's exact value
  EXPECT_EQ(expo(10, 3, -12345.0f), "-0.123E+05");
  EXPECT_EQ(expo(9, 3, -12345.0f), "-.123E+05");
  EXPECT_EQ(expo(10, 3, 0.0f), " 0.000E+00");
  EXPECT_EQ(expo(12, 4, -0.0), " -0.0000E+00");  // negative zero keeps its sign
  EXPECT_EQ(expo(10, 4, -0.0), "-.0000E+00");
  EXPECT_EQ(fmt("(E12.4)", -0.0f), " -0.0000E+00");
  EXPECT_EQ(expo(10, 3, 0.99951f), " 0.100E+01");  // rounding carries into the exponent
  EXPECT_EQ(expo(10, 3, 0.9995), " 0.100E+01");    // double nearest 0.9995 lies above it
  EXPECT_EQ(expo(12, 3, 1.0e-120), "   0.100-119");
  EXPECT_EQ(expo(12, 3, 1.5e200), "   0.150+201");
  EXPECT_EQ(expo(26, 18, 1.0 / 3.0), "  0.333333333333333315E+00");
  EXPECT_EQ(expo(5, 3, 1.0), "*****");
  char buf[80];
  const float r[] = {1.0f, -2.5f};
  ASSERT_EQ(write_internal(FText(buf), "(2E22.14,' ',a)", std::span<const float>(r), "(x)"), kOk);
  EXPECT_EQ(std::string(buf, 48), "  0.10000000000000E+01 -0.25000000000000E+01 (x)");
}

TEST(EditFormat, OutputStopsAtFirstDescriptorWithoutValue) {
  EXPECT_EQ(fmt("('a=',I2,' b=',I2)", 1), "a= 1 b=");
  EXPECT_EQ(fmt("(I2)"), "");
}

TEST(EditFormat, ValuesLeftAtTheEndStartANewRecordFromTheLastGroup) {
  struct Lines : RecordSink {
    std::vector<std::string> got;
    int put(std::string_view r) override {
      got.emplace_back(r);
      return kOk;
    }
  } lines;
  LineBuffer line;
  const OutItem v[] = {out_item(1), out_item(2), out_item(3), out_item(4), out_item(5)};
  ASSERT_EQ(format_write(Format("(I1,'/',2(I2))"), v, line, lines), kOk);
  EXPECT_EQ(lines.got, (std::vector<std::string>{"1/ 2 3", " 4 5"}));
  lines.got.clear();
  ASSERT_EQ(format_write(Format("(I1/I1,'.')"), std::span(v, 2), line, lines), kOk);
  EXPECT_EQ(lines.got, (std::vector<std::string>{"1", "2."}));
  // Reversion goes back to the last group at depth 1, not to an inner one.
  lines.got.clear();
  ASSERT_EQ(format_write(Format("(I1,(I1,(I1)))"), v, line, lines), kOk);
  EXPECT_EQ(lines.got, (std::vector<std::string>{"123", "45"}));
  // A format whose repeated part holds no data descriptor cannot take them.
  EXPECT_EQ(format_write(Format("(I1,('x'))"), v, line, lines), kWrongType);
}

TEST(EditFormat, ErrorsAreStatuses) {
  for (const char* bad : {"", "I5", "(I5", "(Q5)", "(F10)", "(F10.)", "(I0)", "('abc)", "(A0)", "(2000I2)",
                          "(99(99(99I1)))", "(I5))", "(I1001)", "(1001X)", "(1001I1)", "(F1001.1)", "(F10.1001)"})
    EXPECT_FALSE(Format(bad).ok()) << bad;
  for (const char* good : {"( 3 F 10 . 3 , I6 )", "(a)", "(E12.4E3)", "(/)", "()", "(I1000)", "(1000X)",
                           "(1000I1)", "(F1000.999)"})
    EXPECT_TRUE(Format(good).ok()) << good;
  // The widest field and the longest skip are written whole.
  std::string wide(1000, ' ');
  wide.back() = '7';
  char big[1200];
  ASSERT_EQ(write_internal(FText(big), "(I1000)", 7), kOk);
  EXPECT_EQ(std::string(big, 1000), wide);
  ASSERT_EQ(write_internal(FText(big), "(1000X,I1)", 7), kOk);
  EXPECT_EQ(std::string(big, 1001), std::string(1000, ' ') + "7");
  char buf[10];
  EXPECT_EQ(write_internal(FText(buf), "(I5"), kBadSyntax);
  EXPECT_EQ(write_internal(FText(buf), "(I5)", 1.5f), kWrongType);
  EXPECT_EQ(write_internal(FText(buf), "(F5.1)", 1), kWrongType);
  EXPECT_EQ(write_internal(FText(buf), "(A)", 1), kWrongType);
  // An internal write longer than its text is an error and never overruns.
  char small[4];
  EXPECT_EQ(write_internal(FText(small), "(I6)", 123456), kTooLong);
  EXPECT_EQ(std::string(small, 4), "1234");  // what fitted
  EXPECT_EQ(write_internal(FText(buf), "(I1/I1)", 1, 2), kTooLong);
}

TEST(EditFormat, FormattedInput) {
  int i = -1;
  float f = -1;
  double d = -1;
  char text[6];
  EXPECT_EQ(read_internal(ftext(" 1 2 "), "(I5)", i), kOk);
  EXPECT_EQ(i, 12);  // blanks are ignored
  EXPECT_EQ(read_internal(ftext("     "), "(I5)", i), kOk);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(read_internal(ftext("  -7"), "(I4)", i), kOk);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(read_internal(ftext("1.5"), "(I3)", i), kBadSyntax);
  EXPECT_EQ(read_internal(ftext("  1234"), "(F6.2)", f), kOk);
  EXPECT_EQ(f, 12.34f);  // no point: scaled by 10^-2
  EXPECT_EQ(read_internal(ftext(" 1.5  "), "(F6.2)", f), kOk);
  EXPECT_EQ(f, 1.5f);  // a point sets the decimals
  EXPECT_EQ(read_internal(ftext("  1.5D2"), "(F7.0)", d), kOk);
  EXPECT_EQ(d, 150.0);
  EXPECT_EQ(read_internal(ftext("   12"), "(F5.0)", d), kOk);
  EXPECT_EQ(d, 12.0);
  EXPECT_EQ(read_internal(ftext("      "), "(F6.2)", f), kOk);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(read_internal(ftext("1.2.3"), "(F5.0)", f), kBadSyntax);
  // A and Aw: blank-padded when short, the rightmost characters when wider.
  EXPECT_EQ(read_internal(ftext("abc"), "(A)", FText(text)), kOk);
  EXPECT_EQ(std::string(text, 6), "abc   ");
  EXPECT_EQ(read_internal(ftext("abcdefghij"), "(A)", FText(text)), kOk);
  EXPECT_EQ(std::string(text, 6), "abcdef");
  EXPECT_EQ(read_internal(ftext("abcdefgh"), "(A8)", FText(text)), kOk);
  EXPECT_EQ(std::string(text, 6), "cdefgh");
  EXPECT_EQ(read_internal(ftext("abcdefgh"), "(A2)", FText(text)), kOk);
  EXPECT_EQ(std::string(text, 6), "ab    ");
  // Fixed columns, the zone record layout.
  float x, y, z;
  int code;
  EXPECT_EQ(read_internal(ftext("100000.000    -4.500     7.000 -1003"), "(3F10.3,I6)", x, y, z, code), kOk);
  EXPECT_EQ(x, 100000.0f);
  EXPECT_EQ(code, -1003);
  // Past the single record of an internal text.
  EXPECT_EQ(read_internal(ftext("1"), "(I1/I1)", i, i), kEndOfFile);
}

}  // namespace
}  // namespace kvl::platform
