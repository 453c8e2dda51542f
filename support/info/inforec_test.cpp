/*
 * Checks the record rules twice over: first as plain functions on small type tables, then through
 * the zone calls on information files built byte by byte. The image tests write a file into a job
 * directory, call a typed get, and compare the record number or status that comes back in the same
 * argument. Building the images by hand allows deleted records, swapped byte order and mismatched
 * codes to be set up directly.
 */
#include "support/info/inforec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/status.h"
#include "testing/inforec_testing.h"
#include "support/info/zone.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using namespace testing_info;

TEST(InfoRecords, PaddedLengths) {
  // The cases sit on both sides of each step: 79 still fits 80, while 80 moves on to 160 because
  // one padding byte must remain. From 240 on there is no larger size.
  struct Case {
    int length;
    int padded;
  } cases[] = {{0, 80}, {1, 80}, {79, 80}, {80, 160}, {159, 160}, {160, 240}, {239, 240},
               {240, platform::kNameTooLong}, {255, platform::kNameTooLong}};
  for (const Case& c : cases) {
    EXPECT_EQ(info_padded_length(c.length), c.padded) << c.length;
    EXPECT_EQ(info_needed_room(InfoPayload::text, c.length), c.padded < 0 ? c.padded : c.padded + 1);
  }
  EXPECT_EQ(info_needed_room(InfoPayload::pair, 0), 8);
  // One integer and four reals of 4 bytes each: 4 + 16 = 20.
  EXPECT_EQ(info_needed_room(InfoPayload::plunge, 0), 20);
}

// The rows must run in order, since the last type's code survives from one call to the next: 103
// selects that type without touching the code, so it still shows the "31" left by key 31. Other
// keys leave their last two digits there, so 5 gives "05", 131 gives "31" and -7 gives "07".
TEST(InfoRecords, KeysSelectTypesAndNumberedCodes) {
  InfoType types[] = {{"??", "", InfoPayload::none},
                      {"AA", "001C 002C 001S ", InfoPayload::text},
                      {"BB", "001C 002C 001I ", InfoPayload::integer},
                      {"00", "001C 002C 001S ", InfoPayload::text}};
  InfoTable zone_like{types, 4, true};
  struct Case {
    int key;
    int type;
    const char* code;  // the slot's code afterwards
  } cases[] = {{101, 1, "00"}, {102, 2, "00"}, {31, 3, "31"}, {103, 3, "31"}, {5, 3, "05"},
               {131, 3, "31"}, {0, 3, "00"},   {100, 3, "00"}, {104, 3, "04"}, {-7, 3, "07"}};
  for (const Case& c : cases) {
    EXPECT_EQ(info_key_type(zone_like, c.key), c.type) << c.key;
    EXPECT_STREQ(types[3].code, c.code) << c.key;
  }
  InfoTable tool_like{types, 4, false};
  EXPECT_EQ(info_key_type(tool_like, 103), platform::kBadSyntax);
  EXPECT_EQ(info_key_of_code(zone_like, "BB"), 102);
  EXPECT_EQ(info_key_of_code(zone_like, "42"), 42);
  EXPECT_EQ(info_key_of_code(zone_like, "??"), -1);
  EXPECT_EQ(info_key_of_code(zone_like, "Q7"), -1);
}

// A zone file image: header, then the records.
std::string zone_image(const std::vector<std::string>& records, bool big_endian = false) {
  std::string h(160, '\0');
  auto word = [&](int at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) {
      const int shift = big_endian ? 8 * (3 - i) : 8 * i;
      h[static_cast<std::size_t>(at + i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> shift) & 0xFF);
    }
  };
  std::int32_t last = 160, pos = 160;
  // Afterwards last holds the start of the final record, or 160 when there is none.
  for (const std::string& r : records) {
    last = pos;
    pos += static_cast<std::int32_t>(r.size());
  }
  h.replace(0, 4, big_endian ? "LVRK" : "KRVL");
  word(4, -1);
  word(8, last);
  word(12, 160);
  word(16, static_cast<std::int32_t>(records.size()));
  h[152] = 1;
  h[153] = 1;
  h[154] = 1;
  h[155] = 1;
  std::string out = h;
  for (const std::string& r : records) out += r;
  return out;
}

// Points the zone at the job's own directory before each test, so the image written there is the
// file the calls open.
class InfoImage : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(setzone(job.zone().c_str()), 0); }
  kvl::testing::JobDir job;
};

TEST_F(InfoImage, SearchSkipsDeletedAndReservedRecordsToTheEnd) {
  const char* kInt = "001C 002C 001I ";
  std::vector<std::string> recs;
  int prev = 0;
  // Each record is given the body length of the one before it, starting from 0.
  for (auto [status, value] : {std::pair{' ', 1}, {'X', 2}, {'x', 3}, {' ', 4}}) {
    recs.push_back(record(kInt, status, "CN", le32i(value), prev));
    prev = body_length(recs.back());
  }
  job.write("zone/zone.inf", zone_image(recs));
  struct Case {
    int after;
    int found;
    int value;
  } cases[] = {{0, 1, 1}, {1, 4, 4}, {2, 4, 4}, {4, platform::kEndOfFile, 0},
               {5, platform::kEndOfFile, 0}, {6, platform::kEndOfFile, 0}};
  for (const Case& c : cases) {
    // n goes in as the record to search after and comes out as the record found: from 1 the search
    // passes the records marked 'X' and 'x' and stops at 4.
    int n = c.after, v = 0;
    zgetcn(n, v);
    EXPECT_EQ(n, c.found) << c.after;
    if (c.found > 0) {
      EXPECT_EQ(v, c.value) << c.after;
    }
  }
  // Reading changed nothing.
  EXPECT_EQ(job.read("zone/zone.inf"), zone_image(recs));
  EXPECT_FALSE(job.exists("zone/zone.lck"));
}

TEST_F(InfoImage, ByteSwappedFileReadsItsNumbers) {
  const std::string ec = "001C 002C 001R ";
  // Reverses the four bytes of the real, to match the header written in the other order.
  std::string be_real = lef(0.5f);
  std::swap(be_real[0], be_real[3]);
  std::swap(be_real[1], be_real[2]);
  std::string rec = record(ec, ' ', "EC", be_real, 0);
  std::swap(rec[0], rec[1]);  // the frame in the file's order
  job.write("zone/zone.inf", zone_image({rec}, true));
  int n = 0;
  float s = 0;
  zgetec(n, s);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(s, 0.5f);
}

TEST_F(InfoImage, TypedGetOfAnotherDescriptorIsRefused) {
  // A CN code on a text descriptor: found by the search, refused by the read.
  job.write("zone/zone.inf", zone_image({record("001C 002C 001S ", ' ', "CN", text_payload("a", 80), 0)}));
  int n = 0, v = 0;
  zgetcn(n, v);
  // The refusal replaces the record number the search had found.
  EXPECT_EQ(n, platform::kBadSyntax);
}

}  // namespace
}  // namespace kvl::support
