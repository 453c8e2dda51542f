/*
 * Runs the text utilities on small fixed inputs, mostly as tables of input and expected result.
 * Some result buffers start out full of '#', so that any character a call fails to overwrite shows
 * up in the comparison. In the edit test one text passes through several calls, each starting from
 * the result of the one before, so their order matters.
 */
#include "machining/trace/chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvl::machining {
namespace {

using platform::ftext;

std::string trimmed(std::string& s) { return std::string(platform::FText(ftext(s)).trimmed()); }

TEST(Chars, NumberRecognition) {
  struct Case {
    const char* text;
    int integer;  // without the real flag
    int real;     // with it
  };
  // The rows probe the edges of the rule: a point may stand first or last (".5", "5.") but not
  // alone, a sign may not follow a sign or end the text, and a blank inside ("1 2") is refused
  // while blanks around are not.
  const Case cases[] = {
      {"12", 1, 1},        {"-12", 1, 1},       {"  +7  ", 1, 1},   {"1.5", 0, 1},     {"1.5E3", 0, 1},
      {"1d-3", 0, 1},      {"1.5e+3", 0, 1},    {".5", 0, 1},       {"5.", 0, 1},      {"1.2.3", 0, 0},
      {"E5", 0, 0},        {"+-1", 0, 0},       {".", 0, 0},        {"", 0, 0},        {"   ", 0, 0},
      {"1E", 0, 0},        {"1E5E3", 0, 0},     {"1.E.3", 0, 0},    {"1 2", 0, 0},     {"12-", 0, 0},
      {"1E3.5", 0, 0},     {"-", 0, 0},         {"0x1F", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(estnombre(ftext(c.text), 0), c.integer) << c.text;
    EXPECT_EQ(estnombre(ftext(c.text), 1), c.real) << c.text;
  }
  // Only the first 80 characters count.
  const std::string long_number = std::string(80, '1') + "x";
  // The x is character 81 and is cut off before the check; inside the first 80 it would give 0.
  EXPECT_EQ(estnombre(ftext(long_number), 0), 1);
}

TEST(Chars, BlankPaddedTextEdits) {
  std::string t = "  ab c  ";
  cadrg(ftext(t));
  EXPECT_EQ(t, "ab c    ");
  majus(ftext(t));
  EXPECT_EQ(t, "AB C    ");
  EXPECT_EQ(lentrim(ftext(t)), 4);
  std::string blank(6, ' ');
  EXPECT_EQ(lentrim(ftext(blank)), 0);

  int n = -1;
  std::string c = " a b  c ";
  compact(ftext(c), n);
  EXPECT_EQ(c, "abc     ");
  EXPECT_EQ(n, 3);
  compact(ftext(blank), n);
  EXPECT_EQ(blank, std::string(6, ' '));
  EXPECT_EQ(n, 0);
  std::string wide(300, 'x');
  compact(ftext(wide), n);
  EXPECT_EQ(n, 200);
  // The 100 characters past the limit are blanked, not left behind the count.
  EXPECT_EQ(wide, std::string(200, 'x') + std::string(100, ' '));

  struct Del {
    int position, count;
    const char* result;
  };
  // {5, 9} is clamped to the two characters left. Positions 0 and 7 lie outside the text and count
  // 0 removes nothing, so those three rows leave it unchanged.
  const Del dels[] = {{2, 2, "adef  "}, {1, 6, "      "}, {5, 9, "abcd  "}, {0, 2, "abcdef"}, {7, 1, "abcdef"}, {3, 0, "abcdef"}};
  for (const Del& d : dels) {
    std::string s = "abcdef";
    delcar(ftext(s), d.position, d.count);
    EXPECT_EQ(s, d.result) << d.position << "," << d.count;
  }
  char up = 0;
  majcar(up, 'q');
  EXPECT_EQ(up, 'Q');
  // '{' comes right after 'z' in ASCII, so this checks the upper end of the range.
  majcar(up, '{');
  EXPECT_EQ(up, '{');
  EXPECT_EQ(estchif('7'), 1);
  EXPECT_EQ(estchif('a'), 0);
}

TEST(Chars, NumbersAsText) {
  struct Case {
    int value;
    char digits;
    const char* text;
  };
  // The smallest int is written as a subtraction because 2147483648 does not fit an int. Its 11
  // characters overflow the buffer of 10 and give asterisks, while 1000000000 just fits.
  const Case cases[] = {{0, '1', "0"}, {-7, '2', "-7"}, {123456789, '9', "123456789"}, {1000000000, '9', "1000000000"}, {-2147483647 - 1, '9', "**********"}};
  for (const Case& c : cases) {
    char d = 0;
    nbchiff(d, c.value);
    EXPECT_EQ(d, c.digits) << c.value;
    std::string t(10, '#');
    itochr(ftext(t), c.value);
    EXPECT_EQ(trimmed(t), c.text);
  }
  std::string r(30, '#');
  rtochr(ftext(r), 12.3456f, 2);
  EXPECT_EQ(trimmed(r), "12.35");
  rtochr(ftext(r), -3.14159f, 3);
  EXPECT_EQ(trimmed(r), "-3.142");
}

TEST(Chars, HexadecimalFromTheEnd) {
  EXPECT_EQ(hextoi(ftext("ff")), 255);
  EXPECT_EQ(hextoi(ftext("  1A  ")), 26);
  EXPECT_EQ(hextoi(ftext("0000002a")), 42);
  // Eight F digits set all 32 bits, which is -1 as a signed integer.
  EXPECT_EQ(hextoi(ftext("FFFFFFFF")), -1);
  EXPECT_EQ(hextoi(ftext("")), 0);
}

TEST(Chars, WordsAtBlanks) {
  char words[3][4];
  int found = -1;
  // "three" is cut to four characters, and "four" is dropped because three words are already
  // found.
  mots(ftext("  one two  three four"), 3, &words[0][0], 4, found);
  EXPECT_EQ(found, 3);
  EXPECT_EQ(std::string(words[0], 4), "one ");
  EXPECT_EQ(std::string(words[1], 4), "two ");
  EXPECT_EQ(std::string(words[2], 4), "thre");
  mots(ftext(" x "), 3, &words[0][0], 4, found);
  EXPECT_EQ(found, 1);
  // The elements lie one after another, so 12 characters cover all three: "two " and "thre" from
  // the call before must be gone.
  EXPECT_EQ(std::string(&words[0][0], 12), "x           ");
}

TEST(Chars, ToolNumberText) {
  struct Case {
    int number;
    const char* separator;
    const char* text;
  };
  // 10000 is the last number written whole. 20000 has base number 0 and sub-number 2, hence "0.2";
  // a negative number takes the plain branch.
  const Case cases[] = {{10000, ". ", "10000"}, {30012, ". ", "12.3"}, {12, ". ", "12"},        {11234, ". ", "1234.1"},
                        {1230012, "- ", "12-123"}, {20000, ".", "0.2"},   {-3, ". ", "-3"}};
  for (const Case& c : cases) {
    std::string out(12, '#');
    nomnum(c.number, ftext(c.separator), ftext(out));
    EXPECT_EQ(trimmed(out), c.text) << c.number;
  }
}

}  // namespace
}  // namespace kvl::machining
