// Stock section files (brutx.bin, bruty.bin) for tests and benchmarks,
// built from a readable table of sections: each its fixed coordinate, then
// its (u, z) points. The records: the header (0.0, 0), and per section its
// start (c), its points (u, z) and its end (99999.0, 0.0). Framed by the
// test writer of framed_file.h, apart from the product's reader.
//
// Header only: the user links kvl_testing.
#pragma once

#include <string>
#include <vector>

#include "testing/framed_file.h"

namespace kvl::testing {

struct SectionPoint {
  float u = 0.0f;
  float z = 0.0f;
};

struct StockSection {
  float c = 0.0f;  // x of a brutx.bin section, y of a bruty.bin one
  std::vector<SectionPoint> points;
  bool ended = true;  // false: the section's end record is left out
};

inline constexpr float kStockSectionEnd = 99999.0f;

// The records of a stock section file.
inline std::vector<Record> stock_section_records(const std::vector<StockSection>& sections) {
  std::vector<Record> out;
  out.push_back({0.0f, 0});
  for (const StockSection& s : sections) {
    out.push_back({s.c});
    for (const SectionPoint& p : s.points) out.push_back({p.u, p.z});
    if (s.ended) out.push_back({kStockSectionEnd, 0.0f});
  }
  return out;
}

inline std::string stock_section_file(const std::vector<StockSection>& sections) {
  return framed_file(stock_section_records(sections));
}

inline void write_stock_sections(const std::string& path, const std::vector<StockSection>& sections) {
  write_framed_file(path, stock_section_records(sections));
}

// Sections at c = c0, c0 + step, ... up to c1, each with points at u = u0,
// u0 + step, ... up to u1 at the height `z`: a block of stock.
inline std::vector<StockSection> stock_block(float c0, float c1, float u0, float u1, float step, float z) {
  std::vector<StockSection> out;
  const int nc = static_cast<int>((c1 - c0) / step + 0.5f);
  const int nu = static_cast<int>((u1 - u0) / step + 0.5f);
  for (int i = 0; i <= nc; ++i) {
    StockSection s;
    s.c = c0 + static_cast<float>(i) * step;
    for (int j = 0; j <= nu; ++j) s.points.push_back({u0 + static_cast<float>(j) * step, z});
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace kvl::testing
