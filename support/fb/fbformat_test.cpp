/*
 * Checks the fb format helpers in memory, with no file opened: descriptor text in and its normal
 * form and byte length out, a header to bytes and back, the fill pattern of an item nobody stored,
 * and the five-character runs. Headers are compared with bytes from FbBytes as well as decoded
 * again, so the byte layout itself is pinned and not just the round trip.
 */
#include "support/fb/fbformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testing/fbbytes.h"

namespace kvl::support {
namespace {

using testing::FbBytes;

// One descriptor and its outcome; normal and length are looked at only when status is 0, so
// refused rows carry fillers there.
struct NormalCase {
  const char* input;
  int status;
  const char* normal;
  int length;
};

TEST(FbFormat, NormalisesDirectDescriptors) {
  const NormalCase cases[] = {
      {"2R, R 3R", 0, "006R ", 24},
      {"15R", 0, "015R ", 60},
      {"  2I,,3R  ", 0, "002I 003R ", 20},
      {"LCWIRD", 0, "001L 001C 001W 001I 001R 001D ", 20},
      {"999C", 0, "999C ", 999},
      {"1000R", -31, "", 0},        // four digits
      {"2X", -31, "", 0},           // letter outside LCWIRD
      {"1S", -31, "", 0},           // S belongs to sequential files only
      {"2r", -31, "", 0},           // letters are upper case
      {"0R", -31, "", 0},           // a count of 0
      {"999R 999R", -31, "", 0},    // merged count above 999
      {"", -31, "", 0},             // no item
      {" , ,", -31, "", 0},
      {"3", -31, "", 0},            // count without letter
      {"R I R I R I R I R I R I R", -31, "", 0},  // 13 runs
      {"R I R I R I R I R I R I", 0, "001R 001I 001R 001I 001R 001I 001R 001I 001R 001I 001R 001I ", 48},
      {"999D I 999D I 999D I 999D I 999D", -31, "", 0},  // record above 32767 bytes
  };
  for (const NormalCase& c : cases) {
    std::string normal;
    // No row expects -1, so a length left unset shows up.
    int length = -1;
    EXPECT_EQ(fb_normalise_direct(c.input, normal, length), c.status) << c.input;
    if (c.status == 0) {
      EXPECT_EQ(normal, c.normal) << c.input;
      EXPECT_EQ(length, c.length) << c.input;
    }
  }
}

TEST(FbFormat, HeaderBytesInBothOrders) {
  for (bool big : {false, true}) {
    FbHeader h = fb_new_header(kFbKindDirect, 166, 294);
    h.count = 7;
    h.end_flag = 1;
    unsigned char raw[kFbHeaderSize];
    fb_encode_header(h, big, raw);
    const std::string expected = FbBytes(big).header(0, 294, 166, 7, 1, 1).str();
    ASSERT_EQ(std::string(reinterpret_cast<char*>(raw), sizeof raw), expected) << big;

    FbHeader back;
    // Starts as the wrong answer, so the check below holds only if the decoder sets it.
    bool swapped = !big;
    ASSERT_EQ(fb_decode_header(raw, back, swapped), 0);
    EXPECT_EQ(swapped, big);
    EXPECT_EQ(back.magic, kFbMagic);
    EXPECT_EQ(back.last, 294);
    EXPECT_EQ(back.first, 166);
    EXPECT_EQ(back.count, 7);
    EXPECT_EQ(back.kind, kFbKindDirect);
  }
}

TEST(FbFormat, RefusesForeignHeaders) {
  std::string raw = FbBytes().header(1, 160, 160, 0).str();
  FbHeader h;
  bool swapped;
  raw[0] = 'k';
  EXPECT_EQ(fb_decode_header(reinterpret_cast<unsigned char*>(raw.data()), h, swapped), -27);
  raw = FbBytes().header(2, 160, 160, 0).str();  // kind byte neither 0 nor 1
  EXPECT_EQ(fb_decode_header(reinterpret_cast<unsigned char*>(raw.data()), h, swapped), -27);
}

TEST(FbFormat, UnsetItemBitPatterns) {
  struct Case {
    char letter;
    bool big;
    std::string bytes;
  } cases[] = {
      {'L', false, "\x01"},
      {'C', false, "*"},
      {'W', false, "\xFF\x7F"},
      {'W', true, "\x7F\xFF"},
      {'I', false, "\xFF\xFF\xFF\x7F"},
      {'R', false, "\xFF\xFF\x7F\x7F"},
      {'R', true, "\x7F\x7F\xFF\xFF"},
      {'D', false, "\xFF\xFF\xFF\xFF\xFF\xFF\xEF\x7F"},
      {'D', true, "\x7F\xEF\xFF\xFF\xFF\xFF\xFF\xFF"},
  };
  for (const Case& c : cases) {
    unsigned char out[8] = {};
    fb_store_unset(out, c.letter, c.big);
    // The pattern's own size says how many bytes to compare. No pattern contains a zero byte,
    // which would cut the string short.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.bytes.size()), c.bytes) << c.letter << c.big;
  }
}

TEST(FbFormat, RunsParseAndPrint) {
  std::string text;
  fb_append_run(text, 3, 'C');
  fb_append_run(text, 999, 'R');
  EXPECT_EQ(text, "003C 999R ");
  int count;
  char letter;
  // A run is five characters wide, so the second one starts at offset 5.
  ASSERT_TRUE(fb_parse_run(text.data() + 5, count, letter));
  EXPECT_EQ(count, 999);
  EXPECT_EQ(letter, 'R');
  // The count needs three digits, and the fifth character must be a blank.
  EXPECT_FALSE(fb_parse_run("03C  ", count, letter));
  EXPECT_FALSE(fb_parse_run("003CX", count, letter));
}

}  // namespace
}  // namespace kvl::support
