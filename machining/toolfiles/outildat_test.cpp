/*
 * Checks the tool parameter file against lines built by hand, for writing, reading, unit
 * conversion and failures. The fixture sets up a job with its own label catalogue and gives access
 * to the raw bytes of outil.par, while Parameters supplies arrays in the layout the routines
 * expect. Expected files start from zero_lines and have single lines replaced, so each test shows
 * just what differs. The tests that call the writers run those calls inside expect_in_child.
 * Parameter 1 is kept non-zero wherever success must be told from failure, since 0 there is the
 * failure signal.
 */
#include "machining/toolfiles/outildat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machining/trace/liunite.h"
#include "platform/files.h"
#include "support/info/zone.h"
#include "testing/capture.h"
#include "testing/expect_in_child.h"
#include "testing/trace_job.h"

namespace kvl::machining {
namespace {

using platform::ftext;
using testing::crlf_lines;
using support::backslashed;

// The same length as the copies in ecoutil_c, so texts pass through it without being cut.
constexpr int kText = 80;

struct Parameters {
  float rdata[kToolParameters];
  char texts[kToolParameters][kText];
  Parameters() { razpar(rdata, &texts[0][0], kText); }
  // Takes the parameter number as the file counts it, from 1, as do text and set_text.
  float& value(int i) { return rdata[i - 1]; }
  std::string text(int i) const { return std::string(texts[i - 1], kText); }
  void set_text(int i, const std::string& t) { platform::copy(platform::FText(texts[i - 1]), t); }
  char* t() { return &texts[0][0]; }
};

// The text may have at most 80 characters: the blank count is unsigned and would wrap for a longer
// one.
std::string padded(const std::string& s) { return s + std::string(kText - s.size(), ' '); }

// The same limit holds here: s must not be longer than w. Fourteen asterisks fill the value field
// exactly and get no blank.
std::string right(const std::string& s, std::size_t w) { return std::string(w - s.size(), ' ') + s; }

// A parameter line as the file holds it: the value field and the number,
// then the label; or the number and the text.
std::string number_line(const std::string& value, int i, const std::string& label = "") {
  std::string l = right(value, 14) + "   : " + right(std::to_string(i), 3);
  // Without a label the line ends at the number, with no blank behind it, because the file holds
  // no trailing blanks.
  return label.empty() ? l : l + " " + label;
}
std::string text_line(int i, const std::string& text) { return right(std::to_string(i), 3) + " :" + text; }

class ToolParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    // The labels: catalogue lines 197 (parameter 1) and 70 (parameter 3,
    // length 8 in columns 71-72); the other lines blank.
    std::vector<std::string> texte(400, "");
    texte[196] = "Number of teeth . . . . . .";
    std::string radius = "Diameter of tool";
    radius.resize(70, ' ');
    texte[69] = radius + " 8";
    bound.job.write("txt/texte.en", crlf_lines(texte));
    bound.names.paths["TXT"] = backslashed(bound.job.path("txt"));
    bound.names.vars["KVLLANG"] = "en";
  }
  // Clears the faults even when a test ends early, so that none reaches the next one.
  void TearDown() override { platform::clear_write_faults(); }
  std::string par_file() const { return bound.job.read(bound.job.tmp_rel("outil.par")); }
  void put_par(const std::string& bytes) const { bound.job.write(bound.job.tmp_rel("outil.par"), bytes); }
  // The default lines of a set of zeros and blank texts.
  static std::vector<std::string> zero_lines() {
    std::vector<std::string> lines;
    for (int i = 1; i <= kToolParameters; ++i)
      lines.push_back(parameter_kind(i) == ParameterKind::text ? text_line(i, "") : number_line("0.00000", i));
    return lines;
  }
  testing::BoundTraceJob bound;
  testing::MessageCapture messages{false};
};

TEST(ParameterTables, KindsAndLabels) {
  struct Case {
    int i;
    ParameterKind kind;
    int label;
  };
  // Several cases sit at the edge of a run, where a shifted table shows first: 113 is the last
  // number with a label, and 130 and 131 are the two sides of the change to the closing texts.
  const Case cases[] = {{1, ParameterKind::number, 197}, {3, ParameterKind::length, 70},  {10, ParameterKind::length, 84},
                        {44, ParameterKind::number, 258}, {61, ParameterKind::text, -1},  {80, ParameterKind::number, 0},
                        {90, ParameterKind::text, -1},   {113, ParameterKind::number, 383}, {130, ParameterKind::number, 0},
                        {131, ParameterKind::text, -1},  {140, ParameterKind::text, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(parameter_kind(c.i), c.kind) << c.i;
    EXPECT_EQ(parameter_label(c.i), c.label) << c.i;
  }
}

TEST_F(ToolParameters, WrittenLinesToTheByte) {
  testing::expect_in_child([&] {
    Parameters p;
    p.value(1) = 1.5f;
    p.value(3) = -2.25f;
    // With five decimals this value needs 15 characters, one more than the field, so the line
    // shows 14 asterisks.
    p.value(5) = 123456789.0f;
    // A value other than 3.0, to show that the writer replaces it both in the file and in the
    // array.
    p.value(44) = 7.0f;
    p.set_text(62, "  lead: and colon");
    p.set_text(131, "abc   ");
    ecparf(ftext("$TMP/outil.par"), p.rdata, p.t(), kText);
    EXPECT_EQ(p.value(44), 3.0f);
    std::vector<std::string> lines = zero_lines();
    lines[0] = number_line("1.50000", 1, "Number of teeth .");
    lines[2] = number_line("-2.25000", 3, "Diameter");
    lines[4] = number_line("**************", 5);
    lines[43] = number_line("3.00000", 44);
    lines[61] = text_line(62, "  lead: and colon");
    lines[130] = text_line(131, "abc");
    EXPECT_EQ(par_file(), crlf_lines(lines));
    EXPECT_EQ(lines[60], " 61 :");
  });
}

TEST_F(ToolParameters, RoundTripKeepsValuesAndTexts) {
  testing::expect_in_child([&] {
    Parameters out;
    for (int i = 1; i <= kToolParameters; ++i) {
      if (parameter_kind(i) == ParameterKind::text)
        out.set_text(i, i % 2 ? " spaced : text " + std::to_string(i) : "");
      else
        out.value(i) = static_cast<float>(i) * 0.25f - 7.0f;
    }
    ecparf(ftext("$TMP/outil.par"), out.rdata, out.t(), kText);
    Parameters in;
    liparf(ftext("$TMP/outil.par"), in.rdata, in.t(), kText);
    for (int i = 1; i <= kToolParameters; ++i) {
      EXPECT_EQ(in.value(i), out.value(i)) << i;
      EXPECT_EQ(in.text(i), out.text(i)) << i;
    }
  });
}

TEST_F(ToolParameters, ReadingEdgeCases) {
  struct Case {
    const char* what;
    std::string file;
    bool good;
    int i;          // the parameter looked at
    float value;
    std::string text;
  };
  std::vector<std::string> thirty = zero_lines();
  thirty.resize(30);
  thirty[0] = number_line("2.00000", 1);
  auto with_first = [&](const std::string& first) {
    std::vector<std::string> l = zero_lines();
    l[0] = first;
    return l;
  };
  // Parameter 1 is set to 1.0 first, so that a good read of another line can be told from a failed
  // one.
  auto with_line = [&](int i, const std::string& line) {
    std::vector<std::string> l = zero_lines();
    l[0] = number_line("1.00000", 1);
    l[static_cast<std::size_t>(i - 1)] = line;
    return l;
  };
  const std::string mark_line = number_line("0.00000", 61);
  // The limits in numbers: " 62 :" and 95 letters make 100 characters, which are accepted with the
  // text cut to 80; one letter more fails the read. In the case for 131 the three-digit number
  // leaves one blank after the colon, so the mark is absent and " 131" becomes the text.
  const Case cases[] = {
      {"30 lines", crlf_lines(thirty), true, 31, 0.0f, padded("")},
      {"30 lines, text", crlf_lines(thirty), true, 61, 0.0f, padded("")},
      {"asterisks", crlf_lines(with_first(number_line("**************", 1))), false, 1, 0.0f, ""},
      {"letters", crlf_lines(with_first("   abc")), false, 1, 0.0f, ""},
      {"1.5", crlf_lines(with_first("1.5")), true, 1, 1.5f, ""},
      {"15", crlf_lines(with_first("           15   :   1")), true, 1, 15.0f, ""},
      {"blank field", crlf_lines(with_line(2, "              ")), true, 2, 0.0f, ""},
      {"exponent", crlf_lines(with_first("       2.5E2")), true, 1, 250.0f, ""},
      {"number line for a text", crlf_lines(with_line(61, mark_line)), true, 61, 0.0f, padded("")},
      {"mark anywhere", crlf_lines(with_line(62, " 62 :x 0.00000   :  y")), true, 62, 0.0f, padded("")},
      {"no colon", crlf_lines(with_line(63, "plain")), true, 63, 0.0f, padded("plain")},
      {"131 misses the mark", crlf_lines(with_line(131, number_line("0.00000", 131))), true, 131, 0.0f, padded(" 131")},
      {"100 characters", crlf_lines(with_line(62, " 62 :" + std::string(95, 'x'))), true, 62, 0.0f, padded(std::string(80, 'x'))},
      {"101 characters", crlf_lines(with_line(62, " 62 :" + std::string(96, 'x'))), false, 1, 0.0f, ""},
      {"LF line ends", "       4.00000   :   1\n       5.00000   :   2\n", true, 2, 5.0f, ""},
      {"last line without line end", "       4.00000   :   1\r\n       6.00000   :   2", true, 2, 6.0f, ""},
      {"empty file", "", true, 1, 0.0f, ""},
  };
  for (const Case& c : cases) {
    put_par(c.file);
    Parameters p;
    // Neither 0 nor a value from the files, so a 0 found afterwards was put there by the read.
    p.value(1) = 9.0f;
    lioutn(0, p.rdata, p.t(), kText);
    if (c.good) {
      // Cases that look at parameter 1 itself are left out, as an empty file gives 0 there without
      // being a failure.
      if (c.i != 1) {
        EXPECT_NE(p.value(1), 0.0f) << c.what;
      }
      EXPECT_EQ(p.value(c.i), c.value) << c.what;
      if (!c.text.empty()) {
        EXPECT_EQ(p.text(c.i), c.text) << c.what;
      }
    } else {
      EXPECT_EQ(p.value(1), 0.0f) << c.what;
    }
  }
}

TEST_F(ToolParameters, MissingFileLeavesTheRestAlone) {
  Parameters p;
  // Sevens everywhere show which elements a failed open touches: element 0 alone, since the
  // clearing comes after the open.
  for (float& v : p.rdata) v = 7.0f;
  lioutn(0, p.rdata, p.t(), kText);
  EXPECT_EQ(p.value(1), 0.0f);
  EXPECT_EQ(p.value(2), 7.0f);
  p.value(1) = 7.0f;
  bound.names.vars.erase("KVLZONE");
  lioutn(12, p.rdata, p.t(), kText);  // the name cannot be built
  EXPECT_EQ(p.value(1), 0.0f);
  EXPECT_FALSE(bound.job.exists("Undefined_KVLZONE"));
}

TEST_F(ToolParameters, UnitConversionBothWays) {
  // Inch job drawn at 25.4, gap 1.0: lengths scale, parameter 10 takes the gap.
  bound.names.vars["KVLUNITS"] = "inch";
  int n = 0;
  // The number n is kept for zdelec further down, which takes the scale away again.
  support::zputec(n, 25.4f);
  ecgap(1.0f);
  std::vector<std::string> lines = zero_lines();
  lines[0] = number_line("2.00000", 1, "Number of teeth .");
  lines[2] = number_line("1.00000", 3, "Diameter");
  lines[9] = number_line("2.00000", 10);
  // Looks like a number but belongs to a text parameter, so it must come back unscaled and as
  // text.
  lines[60] = text_line(61, "2.00000");
  put_par(crlf_lines(lines));
  testing::expect_in_child([&] {
    Parameters p;
    lioutil(p.rdata, p.t(), kText);
    EXPECT_EQ(p.value(1), 2.0f);
    EXPECT_FLOAT_EQ(p.value(3), 25.4f);
    EXPECT_FLOAT_EQ(p.value(10), 76.2f);
    EXPECT_EQ(p.text(61), padded("2.00000"));
    const Parameters before = p;
    ecoutil(p.rdata, p.t(), kText);
    // Compares the bytes, so even a change that float equality would overlook is found.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.rdata), sizeof p.rdata),
              std::string(reinterpret_cast<const char*>(before.rdata), sizeof before.rdata));
    lines[43] = number_line("3.00000", 44);
    EXPECT_EQ(par_file(), crlf_lines(lines));
  });
  // Without a scale only parameter 10 moves, by the gap.
  support::zdelec(n);
  testing::expect_in_child([&] {
    Parameters p;
    lioutil(p.rdata, p.t(), kText);
    EXPECT_EQ(p.value(3), 1.0f);
    EXPECT_EQ(p.value(10), 3.0f);
    // Unlike ecoutil, this converts the caller's own array, which is why parameter 10 drops from
    // 3.0 to 2.0 here.
    ecoutc(0, p.rdata, p.t(), kText);
    EXPECT_EQ(p.value(10), 2.0f);
  });
}

TEST_F(ToolParameters, WriteFailuresAreReported) {
  testing::expect_in_child([&] {
    Parameters p;
    p.value(1) = 1.0f;
    platform::set_write_faults({500, false, "outil.par"});
    EXPECT_EQ(ecoutil_c(p.rdata, p.t(), kText), 1);
    EXPECT_EQ(p.value(1), 1.0f);  // the caller's array stays
    ecparf(ftext("$TMP/outil.par"), p.rdata, p.t(), kText);
    EXPECT_EQ(p.value(1), 0.0f);
    platform::clear_write_faults();

    // Set again before each attempt, because the 0 left by the failure before would let the next
    // check pass by itself.
    p.value(1) = 1.0f;
    platform::set_write_faults({-1, true, "outil.par"});
    ecparf(ftext("$TMP/outil.par"), p.rdata, p.t(), kText);
    EXPECT_EQ(p.value(1), 0.0f);  // lost at the close
    platform::clear_write_faults();

    p.value(1) = 1.0f;
    ecparf(ftext("$TMP/no/dir/outil.par"), p.rdata, p.t(), kText);
    EXPECT_EQ(p.value(1), 0.0f);
    p.value(1) = 1.0f;
    // A write after all these failures must still succeed, so none of them may leave something
    // behind that blocks the next open.
    EXPECT_EQ(ecoutil_c(p.rdata, p.t(), kText), 0);
  });
}

}  // namespace
}  // namespace kvl::machining
