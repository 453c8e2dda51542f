/*
 * Drives the line-stream entries against real files in a job directory and compares status, slot
 * number and file bytes. Most tests go through the text entries, and the small-buffer test calls
 * c2read directly. The slot table is static and outlives each test, so the fixture records the
 * slots it opens and closes them when it is destroyed. A slot left taken would shift the numbers
 * that later tests in the same process expect.
 */
#include "support/streams/lstream.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using namespace std::string_literals;
using platform::ftext;

class LineStreamTest : public ::testing::Test {
 protected:
  // Write faults are cleared first, so that an injected close failure cannot keep a slot taken
  // past the test.
  ~LineStreamTest() override {
    platform::clear_write_faults();
    for (int slot : open_slots) {
      int status;
      c2close(slot, status);
    }
  }

  // Opens through the text entry and remembers the slot for clean-up.
  int open(const std::string& name, int mode, int& status) {
    // The entry sets the slot to -1 or to 0 to 99, so a -7 coming back means it was never written.
    int slot = -7;
    c2open(slot, ftext(name), mode, status);
    if (slot >= 0) open_slots.push_back(slot);
    return slot;
  }
  // Only a close that gives kOk drops the slot from the list. After a failed one it stays listed,
  // and the destructor closes it again.
  void close(int slot, int expect = platform::kOk) {
    int status = -9;
    c2close(slot, status);
    EXPECT_EQ(status, expect);
    if (status == platform::kOk) std::erase(open_slots, slot);
  }

  testing::JobDir dir;
  std::vector<int> open_slots;
};

TEST_F(LineStreamTest, OpenModes) {
  struct Case {
    int mode;
    std::optional<std::string> before;  // nullopt: no file
    bool missing_dir;
    int status;
    std::string after;  // the file once "new" is written (when opened)
  } cases[] = {
      {0, "old\r\n", false, 0, "new\r\n"},  // read and write from the start
      {0, std::nullopt, false, platform::kNotOpen, ""},
      {1, "old\r\n", false, 0, "old\r\n"},  // read only: nothing is written
      {-1, "old\r\n", false, 0, "old\r\n"},
      {1, std::nullopt, false, platform::kNotOpen, ""},
      {2, "old\r\n", false, 0, "new\r\n"},  // emptied
      {-2, std::nullopt, false, 0, "new\r\n"},
      {2, std::nullopt, true, platform::kCannotCreate, ""},
      {-2, std::nullopt, true, platform::kCannotCreate, ""},
      {3, "old\r\n", false, 0, "old\r\nnew\r\n"},
      {3, std::nullopt, false, 0, "new\r\n"},
      {3, std::nullopt, true, platform::kNotOpen, ""},
      {4, "old\r\n", false, platform::kWrongUse, "old\r\n"},
      {-4, std::nullopt, false, platform::kWrongUse, ""},
      {INT_MIN, std::nullopt, false, platform::kWrongUse, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " case " + std::to_string(n));
    // The counter gives each case its own file, so nothing left by an earlier case can be opened
    // by mistake.
    const std::string rel = (c.missing_dir ? "nodir/f"s : "f"s) + std::to_string(n++) + ".txt";
    if (c.before) dir.write(rel, *c.before);
    int status = -9;
    const int slot = open(dir.path(rel), c.mode, status);
    EXPECT_EQ(status, c.status);
    if (c.status != 0) {
      EXPECT_EQ(slot, -1);
      // A refused open must leave the disk as it was: no file created, and an existing one neither
      // emptied nor changed.
      EXPECT_EQ(dir.exists(rel), c.before.has_value());
      if (c.before) {
        EXPECT_EQ(dir.read(rel), *c.before);
      }
      continue;
    }
    ASSERT_GE(slot, 0);
    if (c.mode != 1 && c.mode != -1) {
      c2write(slot, ftext("new"), status);
      EXPECT_EQ(status, 0);
    }
    close(slot);
    EXPECT_EQ(dir.read(rel), c.after);
  }
}

TEST_F(LineStreamTest, NameIsTrimmedAndCutTo1024Characters) {
  dir.write("a.txt", "x\r\n");
  int status = -9;
  int slot = open(dir.path("a.txt") + "      ", 1, status);
  EXPECT_EQ(status, 0);
  close(slot);

  // "<root>/././.../a.txt" of exactly 1024 characters, then more text.
  std::string name = dir.root() + "/";
  // Each "./" adds two characters, so the gap before the 5 characters of "a.txt" must be even.
  // With a name of 20 characters so far the gap is 999; the extra slash makes it 998, filled by
  // 499 pairs.
  if ((1024 - name.size() - 5) % 2 != 0) name += "/";
  const std::size_t rest = 1024 - name.size() - 5;
  for (std::size_t i = 0; i < rest / 2; ++i) name += "./";
  name += "a.txt";
  ASSERT_EQ(name.size(), 1024u);
  // 1031 characters go in and the first 1024 are kept, which ends the name exactly at "a.txt".
  slot = open(name + "garbage", 1, status);
  EXPECT_EQ(status, 0);
  close(slot);
}

TEST_F(LineStreamTest, SlotsAreTheLowestFree) {
  int status = -9;
  const int a = open(dir.path("a"), 2, status), b = open(dir.path("b"), 2, status), c = open(dir.path("c"), 2, status);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  close(b);
  // Slot 1 is a gap below the taken slot 2, so it is handed out before slot 3.
  EXPECT_EQ(open(dir.path("d"), 2, status), 1);

  // Fill every slot: the next open fails with -12 and slot -1.
  while (open_slots.size() < static_cast<std::size_t>(kLineStreamSlots)) {
    // The assertion also ends the loop: a failed open adds nothing to open_slots, and the size
    // would never reach the limit.
    ASSERT_GE(open(dir.path("e" + std::to_string(open_slots.size())), 2, status), 0);
  }
  EXPECT_EQ(open(dir.path("full"), 2, status), -1);
  EXPECT_EQ(status, platform::kNotOpen);
}

TEST_F(LineStreamTest, WrittenLinesLoseTrailingBlanksAndEndInCrLf) {
  struct Case {
    std::string line;
    std::string bytes;
  } cases[] = {
      {"abc   ", "abc\r\n"},
      {"  a b", "  a b\r\n"},
      {"     ", " \r\n"},  // a line of blanks keeps one
      {"", "\r\n"},
      {"tab\t", "tab\t\r\n"},  // only blanks are trimmed
      {"ab\0cd  "s, "ab\r\n"},
      {std::string(1500, 'x'), std::string(1024, 'x') + "\r\n"},
  };
  for (const auto& c : cases) {
    int status = -9;
    // Mode 2 empties the file left by the previous case.
    const int slot = open(dir.path("w.txt"), 2, status);
    c2write(slot, ftext(c.line), status);
    EXPECT_EQ(status, 0);
    close(slot);
    EXPECT_EQ(dir.read("w.txt"), c.bytes) << c.line;
  }
}

TEST_F(LineStreamTest, ReadBoundaries) {
  struct Read {
    std::string text;
    int status;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Read> reads;  // each followed in the file by end of file (-23)
    // Longer than any text one read can return, so only the case with length 3 is cut by the
    // caller's buffer. There the rest of "abcdef" is lost with status 0, and the next read gives
    // "xy".
    int length = 1100;        // the caller's buffer
  };
  // c2readf reads through a 1024-byte buffer, so one call takes at most 1023 bytes, line end
  // included. 1022 characters and LF just fit. With CR LF, the CR is the 1023rd byte: it is
  // dropped with -42, and the next read finds only the LF and gives an empty line with status 0.
  const std::string x1021(1021, 'x'), x1022(1022, 'x'), x1023(1023, 'x');
  const Case cases[] = {
      {"1021 and CR LF", x1021 + "\r\n", {{x1021, 0}}},
      {"1022 and LF", x1022 + "\n", {{x1022, 0}}},
      {"1022 and CR LF", x1022 + "\r\n", {{x1022, -42}, {"", 0}}},
      {"3000", std::string(3000, 'x') + "\r\n", {{x1023, -42}, {x1023, -42}, {std::string(954, 'x'), 0}}},
      {"CR CR LF and LF", "a\r\r\nb\nc\r\n", {{"a", 0}, {"b", 0}, {"c", 0}}},
      {"empty lines", "\r\n\n", {{"", 0}, {"", 0}}},
      {"CR inside is kept", "a\rb\r\n", {{"a\rb", 0}}},
      {"last line without LF", "one\r\ntwo", {{"one", 0}, {"two", -25}}},
      {"last line ending in CR", "two\r", {{"two", -25}}},
      {"empty file", "", {}},
      {"text ends at a NUL", "a\0b\r\n"s, {{"a", 0}}},
      {"short caller buffer", "abcdef\r\nxy\r\n", {{"abc", 0}, {"xy", 0}}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("r.txt", c.bytes);
    int status = -9;
    const int slot = open(dir.path("r.txt"), 1, status);
    ASSERT_EQ(status, 0);
    std::string buf(static_cast<std::size_t>(c.length), '?');
    for (const auto& r : c.reads) {
      c2readf(slot, ftext(buf), status);
      EXPECT_EQ(status, r.status);
      std::string expect = r.text.substr(0, buf.size());
      // The buffer still holds '?' or the previous line, so this also proves that the tail is
      // overwritten with blanks.
      expect.resize(buf.size(), ' ');
      EXPECT_EQ(buf, expect);
    }
    c2readf(slot, ftext(buf), status);
    EXPECT_EQ(status, platform::kEndOfFile);
    EXPECT_EQ(buf, std::string(buf.size(), ' '));
    close(slot);
  }
}

TEST_F(LineStreamTest, PlainReadNeverOverrunsASmallBuffer) {
  dir.write("r.txt", "abc\r\n");
  int status = -9;
  const int slot = open(dir.path("r.txt"), 1, status);
  char buf[3] = {'?', '?', '?'};
  // Room for the terminator only, or none: refused, the stream stays where
  // it was (a caller reading on while it gets -42 would never end).
  c2read(slot, buf, 1, status);
  EXPECT_EQ(status, platform::kWrongUse);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], '?');
  buf[0] = '?';
  c2read(slot, buf, 0, status);
  EXPECT_EQ(status, platform::kWrongUse);
  EXPECT_EQ(buf[0], '?');
  // Size 3 takes two bytes of the line, and the refused calls before it have consumed none.
  c2read(slot, buf, 3, status);
  EXPECT_EQ(status, platform::kNameTooLong);
  EXPECT_STREQ(buf, "ab");
  c2read(slot, buf, 3, status);  // "c" and CR fill it: the CR is dropped
  EXPECT_EQ(status, platform::kNameTooLong);
  EXPECT_STREQ(buf, "c");
  c2read(slot, buf, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(buf, "");
  // The size is checked before anything is read, so -13 wins over end of file.
  c2read(slot, buf, 1, status);  // at the end of the file as well
  EXPECT_EQ(status, platform::kWrongUse);
  c2read(slot, buf, 3, status);
  EXPECT_EQ(status, platform::kEndOfFile);
  close(slot);
}

TEST_F(LineStreamTest, WriteAndCloseFailures) {
  struct Case {
    // "abc" is three bytes: a limit of 2 falls inside the text, a limit of 3 right after it, in
    // the CR LF.
    platform::WriteFaults faults;
    int write_status;
  } cases[] = {
      {{2, false, "w.txt"}, platform::kWriteShort},  // the text is cut
      {{3, false, "w.txt"}, platform::kWriteShort},  // the line end is cut
  };
  for (const auto& c : cases) {
    platform::set_write_faults(c.faults);
    int status = -9;
    const int slot = open(dir.path("w.txt"), 2, status);
    c2write(slot, ftext("abc"), status);
    EXPECT_EQ(status, c.write_status);
    platform::clear_write_faults();
    int ignored;
    c2close(slot, ignored);
    std::erase(open_slots, slot);
  }

  // A failed close keeps the slot taken; a further close gives it back.
  platform::set_write_faults({-1, true, "w.txt"});
  int status = -9;
  const int slot = open(dir.path("w.txt"), 2, status);
  c2write(slot, ftext("abc"), status);
  EXPECT_EQ(status, 0);
  close(slot, platform::kNotOpen);
  platform::clear_write_faults();
  const int other = open(dir.path("v.txt"), 2, status);
  EXPECT_NE(other, slot);
  c2write(slot, ftext("abc"), status);
  // The slot is taken but its stream is closed, so writing is refused.
  EXPECT_EQ(status, platform::kNotOpen);
  // This close also reports -12, yet it frees the slot, as the next open shows.
  close(slot, platform::kNotOpen);
  EXPECT_EQ(open(dir.path("u.txt"), 2, status), slot);
}

TEST_F(LineStreamTest, SlotsNotOpenGiveMinus12) {
  char buf[4] = {'?', '?', '?', '?'};
  // -1 and 100 lie just outside the table, 5 and 99 are valid but empty.
  for (int slot : {-1, 5, 99, 100, INT_MAX}) {
    int status = -9;
    c2write(slot, ftext("a"), status);
    EXPECT_EQ(status, platform::kNotOpen);
    c2readf(slot, platform::FText(buf), status);
    EXPECT_EQ(status, platform::kNotOpen);
    EXPECT_EQ(std::string(buf, 4), "    ");
    c2close(slot, status);
    EXPECT_EQ(status, platform::kNotOpen);
  }
}

}  // namespace
}  // namespace kvl::support
