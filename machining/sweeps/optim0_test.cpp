/*
 * Writes an intsec.tmp into a job, runs optim0 in a child process and checks the exit code, the
 * console text and the work files left behind. The child is needed because a stop ends the process
 * instead of returning. Each piece carries its own number as profile, which optim0 copies through
 * to pm.tmp, so the cutting order can be read back from the output. The cases cover the joining
 * limit, the choice of the next piece, empty input, the table limits and failing writes.
 */
#include "machining/sweeps/optim0.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "machining/sweeps/sweep_test_files.h"
#include "platform/files.h"

namespace kvl::machining {
namespace {

using namespace test;

// Lies above the bound at which read_pieces ends a piece, and is also the value expected in the
// separators of pm.tmp.
constexpr float S = 99999.0f;

// intsec.tmp of pieces given as point lists; piece k carries k as its
// profile number, so that the order of pm.tmp shows which piece came when.
Records pieces_file(const std::vector<Profile>& pieces) {
  Records r;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    for (const Pt& p : pieces[k]) r.push_back({p.x, p.y, int(k + 1)});
    r.push_back({S, S, int(k + 1)});
  }
  return r;
}

testing::ChildResult run_optim0(const SweepJob& job, float step, float z, int pass_mode, int family,
                                float limit) {
  return job.run([=] {
    optim0(step, z, pass_mode, family, limit);
    return 0;
  });
}

// The profile numbers of the pieces of pm.tmp, in their order.
std::vector<int> piece_order(const SweepJob& job) {
  std::vector<int> order;
  bool start = true;
  for (const auto& rec : testing::read_framed_words(job.bytes("pm.tmp"))) {
    // A record of another length gives an empty order, which matches no expected one, so a
    // malformed file fails the comparison.
    if (rec.size() != 4) return {};
    if (rec[3] == 999u) {
      start = true;
    } else if (start) {
      // Only the first record after a separator counts; the further points of the same piece
      // repeat its number.
      order.push_back(static_cast<int>(rec[3]));
      start = false;
    }
  }
  return order;
}

TEST(Optim0, OnePieceAndItsSeparator) {
  SweepJob job;
  job.put("intsec.tmp", pieces_file({{{2, 0}, {2, 10}}}));
  const auto child = run_optim0(job, 2, 3.5f, 1, 1, 100);
  ASSERT_EQ(child.exit_code, 0) << child.out << child.err;
  expect_records(job, "pm.tmp", {{2.f, 0.f, 3.5f, 1}, {2.f, 10.f, 3.5f, 1}, {S, S, S, 999}});
  EXPECT_FALSE(job.has("intsec.tmp"));
}

TEST(Optim0, JoiningPathDroppedBeyondTheLimit) {
  // Piece 1: a chord of length 10 without a joining path. Piece 2: a joining
  // path of length 5 (3-4-5) onto the chord's line at its start. Piece 3:
  // the path reaches the chord's line at (2, 10), before the chord's start.
  const std::vector<Profile> pieces = {
      {{0, 0}, {0, 10}},
      {{-1, 6}, {2, 10}, {2, 20}},
      {{-1, 6}, {2, 10}, {2, 12}, {2, 20}},
  };
  // The limits lie on both sides of the length 5. At 4.9 pieces 2 and 3 start at (2, 10), their
  // first point on the chord's line; piece 3 keeps (2, 12) because the cut is made there and not
  // at the chord's start. At 5.0 the path stays, since only a length greater than the limit drops
  // it.
  struct Case {
    float limit;
    Records want;
  } cases[] = {
      {4.9f,
       {{0.f, 0.f, 0.f, 1}, {0.f, 10.f, 0.f, 1}, {S, S, S, 999},
        {2.f, 10.f, 0.f, 2}, {2.f, 20.f, 0.f, 2}, {S, S, S, 999},
        {2.f, 10.f, 0.f, 3}, {2.f, 12.f, 0.f, 3}, {2.f, 20.f, 0.f, 3}, {S, S, S, 999}}},
      {5.0f,
       {{0.f, 0.f, 0.f, 1}, {0.f, 10.f, 0.f, 1}, {S, S, S, 999},
        {-1.f, 6.f, 0.f, 2}, {2.f, 10.f, 0.f, 2}, {2.f, 20.f, 0.f, 2}, {S, S, S, 999},
        {-1.f, 6.f, 0.f, 3}, {2.f, 10.f, 0.f, 3}, {2.f, 12.f, 0.f, 3}, {2.f, 20.f, 0.f, 3}, {S, S, S, 999}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    SweepJob job;
    job.put("intsec.tmp", pieces_file(pieces));
    // Pass mode 3 keeps the input order, so only the limit changes the result.
    const auto child = run_optim0(job, 2, 0, 3, 1, c.limit);
    ASSERT_EQ(child.exit_code, 0) << child.out << child.err;
    expect_records(job, "pm.tmp", c.want);
  }
}

TEST(Optim0, ChoiceOfTheNextPiece) {
  // Distances are sums of the x and y differences, measured from the end just written. In the
  // first case piece 1 ends at (0, 10): piece 2 starts 2 + 10 = 12 away and piece 3 only 2 + 1 =
  // 3, so 3 follows. Piece 2 then lies on the line just cut, is no candidate, and comes as the
  // first piece left.
  struct Case {
    const char* what;
    int pass_mode;
    int family;
    // In the third case piece 4 ends at (2, 1). Piece 2 is then a candidate although its line is
    // only 0.5 away, and its distance 0.5 + 8 = 8.5 beats the 2 + 10 = 12 of piece 3.
    std::vector<Profile> pieces;
    std::vector<int> order;
  } cases[] = {
      {"nearest first point on the next line", 2, 1,
       {{{0, 0}, {0, 10}}, {{2, 0}, {2, 4}}, {{2, 9}, {2, 5}}}, {1, 3, 2}},
      {"of equal distances the higher number", 2, 1,
       {{{0, 0}, {0, 10}}, {{2, 11}, {2, 15}}, {{2, 9}, {2, 5}}}, {1, 3, 2}},
      {"lines beyond one step and the same line are not candidates", 2, 1,
       {{{0, 0}, {0, 10}}, {{2.5f, 9}, {2.5f, 8}}, {{0, 11}, {0, 12}}, {{2, 0}, {2, 1}}}, {1, 4, 2, 3}},
      {"an unwritten piece of the line before across the way drops the choice", 2, 1,
       {{{0, 0}, {0, 10}}, {{0, 12}, {0, 20}}, {{2, 10}, {2, 13}}}, {1, 2, 3}},
      {"a piece of the line before clear of the way does not", 2, 1,
       {{{0, 0}, {0, 10}}, {{0, 14}, {0, 20}}, {{2, 10}, {2, 13}}}, {1, 3, 2}},
      {"one way: the first point must not lie beyond the end", 1, 1,
       {{{0, 0}, {0, 10}}, {{2, 11}, {2, 20}}, {{2, 0}, {2, 9}}}, {1, 3, 2}},
      {"zig-zag allows it", 2, 1,
       {{{0, 0}, {0, 10}}, {{2, 11}, {2, 20}}, {{2, 0}, {2, 9}}}, {1, 2, 3}},
      {"lines of constant y: the next line lies one step lower", 2, 2,
       {{{0, 10}, {10, 10}}, {{0, 8}, {4, 8}}, {{9, 8}, {5, 8}}}, {1, 3, 2}},
      {"pass mode 3: the pieces' own order", 3, 1,
       {{{0, 0}, {0, 10}}, {{2, 0}, {2, 4}}, {{2, 9}, {2, 5}}}, {1, 2, 3}},
      {"pass mode 4: the pieces' own order", 4, 1,
       {{{0, 0}, {0, 10}}, {{2, 0}, {2, 4}}, {{2, 9}, {2, 5}}}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SweepJob job;
    job.put("intsec.tmp", pieces_file(c.pieces));
    // The limit of 100 exceeds any length here, so no joining path is dropped.
    const auto child = run_optim0(job, 2, 0, c.pass_mode, c.family, 100);
    ASSERT_EQ(child.exit_code, 0) << child.out << child.err;
    EXPECT_EQ(piece_order(job), c.order);
  }
}

TEST(Optim0, NoPieceCreatesNothing) {
  SweepJob job;
  // Separators alone open no piece. The input is still consumed, and pm.tmp is not created because
  // optim0 returns before that step.
  job.put("intsec.tmp", {{S, S, 1}, {S, S, 2}});
  const auto child = run_optim0(job, 2, 0, 1, 1, 100);
  ASSERT_EQ(child.exit_code, 0) << child.err;
  EXPECT_FALSE(job.has("pm.tmp"));
  EXPECT_FALSE(job.has("intsec.tmp"));
}

TEST(Optim0, TableLimits) {
  // One-point pieces reach the piece limit long before the point limit. They also cover a piece
  // whose first and last index are equal, where no point before the last exists.
  auto pieces = [](int n) {
    Records r;
    for (int k = 0; k < n; ++k) r.push_back({float(k), 0.f, 1}), r.push_back({S, S, 1});
    return r;
  };
  // Without a separator all points belong to piece 1, hence the counts 250001 and 1 in the last
  // case.
  Records points(kLinkMaxPoints + 1, Record{1.f, 2.f, 1});
  struct Case {
    const char* what;
    Records file;
    int code;
    const char* line;  // the counts line, as a pattern
  } cases[] = {
      {"4999 pieces", pieces(4999), 0, nullptr},
      {"5000 pieces", pieces(5000), 20, " nb,nbb +5000 +5000\n"},
      {"250000 points", Records(kLinkMaxPoints, Record{1.f, 2.f, 1}), 0, nullptr},
      {"250001 points", points, 20, " nb,nbb +250001 +1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SweepJob job;
    job.put("intsec.tmp", c.file);
    // Pass mode 3 skips the search through all pieces after each one, which would be quadratic for
    // 4999 pieces.
    const auto child = run_optim0(job, 2, 0, 3, 1, 100);
    EXPECT_EQ(child.exit_code, c.code) << child.out << child.err;
    if (c.line == nullptr) continue;
    // In the pattern each plus sign repeats the blank before it, so the numbers may be padded to
    // any width. The stop text must follow directly on the next line.
    EXPECT_TRUE(std::regex_search(child.out, std::regex(std::string(c.line) + "depassement optim0 !\n")))
        << child.out;
    // The stop comes while reading, before pm.tmp is created and before the input is deleted.
    EXPECT_TRUE(job.has("intsec.tmp"));
    EXPECT_FALSE(job.has("pm.tmp"));
  }
}

TEST(Optim0, WriteFaultsStopAndKeepTheChords) {
  // The fault strikes once during the writing and once at the close. optim0 deletes the chords
  // only after pm.tmp has been closed, so in both cases they must remain byte for byte.
  for (const bool at_close : {false, true}) {
    SCOPED_TRACE(at_close);
    SweepJob job;
    const Records chords = pieces_file({{{2, 0}, {2, 10}}, {{4, 0}, {4, 10}}});
    job.put("intsec.tmp", chords);
    const auto child = job.run([&] {
      platform::set_write_faults({at_close ? -1 : 30, at_close, "pm.tmp"});
      optim0(2, 0, 1, 1, 100);
      return 0;
    });
    EXPECT_EQ(child.exit_code, 1) << child.out << child.err;
    EXPECT_NE(child.out.find("pm.tmp: write error\n"), std::string::npos) << child.out;
    EXPECT_EQ(job.bytes("intsec.tmp"), testing::framed_file(chords));
  }
}

}  // namespace
}  // namespace kvl::machining
