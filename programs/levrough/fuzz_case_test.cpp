// The fuzz target's cases from seeded random bytes, in every build of the
// suite (the sanitizer build catches what the plain one cannot).
#include "programs/levrough/fuzz_case.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "testing/roughing_job.h"

namespace kvl::levrough {
namespace {

TEST(FuzzCase, SeededRandomLevels) {
  testing::RoughingJob job;
  std::mt19937 rng(20240611);
  const std::string path = job.job().path(job.job().tmp_rel("fuzz.res"));
  int with_moves = 0;
  for (int round = 0; round < 1000; ++round) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rng() % 700));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    std::string text;
    ASSERT_TRUE(fuzzcase::run(bytes.data(), bytes.size(), path, 21, &text)) << "round " << round << "\n" << text;
    EXPECT_FALSE(job.has_tmp("first.tmp")) << "round " << round;
    if (!text.empty()) ++with_moves;
  }
  EXPECT_GT(with_moves, 700);  // the cases do machine something
}

}  // namespace
}  // namespace kvl::levrough
