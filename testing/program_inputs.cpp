/*
 * Builds the input files of two programs from formulas and a fixed hash, with no random source.
 * Each writer composes its contents in memory and then puts them into the job's $TMP by name. The
 * second one also sets the tool parameters and the catalogue texts.
 */
#include "testing/program_inputs.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace kvl::testing {

namespace {

// Each step can be undone in 32-bit arithmetic (both multipliers are odd), so different inputs
// never collide. 0 stays 0, which puts the first block at x = 0, y = 0.
std::uint32_t scatter(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

void put_word(std::string& s, const void* w) { s.append(static_cast<const char*>(w), 4); }

}  // namespace

void write_contchain_inputs(const ProgramJob& job, int points, int levels, int pieces) {
  std::string res;
  res.reserve(static_cast<std::size_t>(points) * 16);
  const int zero = 0;
  for (int i = 1; i <= points; ++i) {
    // i = 24 gives block 2 and k = 3. The points of a block share h, hence y, and step by 0.1 in
    // x.
    const std::uint32_t block = static_cast<std::uint32_t>(i - 1) / 10, k = static_cast<std::uint32_t>(i - 1) % 10;
    const std::uint32_t h = scatter(block);
    const float x = static_cast<float>(h % 100000) / 100.0f + static_cast<float>(k) * 0.1f;
    const float y = static_cast<float>((h >> 8) % 100000) / 100.0f;
    const float z = 0.0f;
    put_word(res, &x), put_word(res, &y), put_word(res, &z), put_word(res, &zero);
  }
  job.put_tmp("kvlcon.res", res);
  std::string tab;
  // Needs points >= 11, as n % blocks divides by it. 101 points give 10: first runs 2, 12, ... 92
  // and the last piece ends at 101.
  const int blocks = (points - 1) / 10;
  long long n = 0;
  for (int level = 1; level <= levels; ++level)
    for (int p = 0; p < pieces; ++p, ++n) {
      const int first = 2 + static_cast<int>(n % blocks) * 10;
      tab += std::to_string(first) + " " + std::to_string(first + 9) + " " + std::to_string(level) + " " +
             ((scatter(static_cast<std::uint32_t>(n)) & 1) ? "1" : "-1") + "\r\n";
    }
  job.put_tmp("kvlcon.tab", tab);
  job.put_tmp("opt01", "1.0 0.02 2 0\r\n");
}

void write_bandsweep_inputs(const ProgramJob& job, int sections, int per_section, float level_step, bool zigzag) {
  std::vector<Record> recs;
  recs.reserve(static_cast<std::size_t>(sections) * static_cast<std::size_t>(per_section + 1) + 1);
  recs.push_back({0.0f, 0.0f});
  // Needs per_section >= 2; the last y is then 150. x stops one step short of 200: 100 sections
  // end at 198.
  const float dx = 200.0f / static_cast<float>(sections), dy = 150.0f / static_cast<float>(per_section - 1);
  for (int s = 0; s < sections; ++s) {
    const float x = static_cast<float>(s) * dx;
    for (int i = 0; i < per_section; ++i) {
      const float y = static_cast<float>(i) * dy;
      recs.push_back({x, y, 20.0f + 10.0f * std::sin(x / 15.0f) * std::cos(y / 20.0f)});
    }
    recs.push_back({99999.0f, 99999.0f, 99999.0f});
  }
  job.put_tmp_records("outil.usi", recs);
  job.tool_parameters({{1, 1.0f}, {2, 1.0f}, {3, 2.0f}, {7, dx}, {19, level_step}, {20, 1.0f}, {27, zigzag ? 1.0f : 0.0f}});
  job.catalogue({{26, "Zigzag"}, {27, "One way"}, {29, "Alternative"}});
}

}  // namespace kvl::testing
