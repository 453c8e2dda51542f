// Expected lines of a toolpath result file, built from readable tables:
// a point as its x, y and z written with 3 decimals in fields of 10
// characters and its code in 6, each line ended by CR LF; the block
// marker as the file holds it. Independent of the product's writer.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kvl::testing {

struct Move {
  double x, y, z;
  int code;
};

inline constexpr int kRapid = -1001, kPlunge = -1002, kCut = -1003, kBlock = -1004;
inline const Move kBlockMarker{99999, 99999, 99999, kBlock};

inline std::string result_line(const Move& m) {
  char line[64];
  if (m.code == kBlock)
    std::snprintf(line, sizeof line, "  99999.00  99999.00  99999.00 -1004\r\n");
  else
    std::snprintf(line, sizeof line, "%10.3f%10.3f%10.3f%6d\r\n", m.x, m.y, m.z, m.code);
  return line;
}

inline std::string result_lines(const std::vector<Move>& moves) {
  std::string s;
  for (const Move& m : moves) s += result_line(m);
  return s;
}

}  // namespace kvl::testing
