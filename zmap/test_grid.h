// Helpers of the z-map tests: grid files built byte by byte from readable
// fields, independently of the grid's own writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kvl::zmap::test {

struct GridFileFields {
  std::uint8_t tag = 0;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0, z0 = 0, fill = 0, x0 = 0, y0 = 0, step = 1, half = 0.5f;
  std::int32_t nx = 0, ny = 0;
};

inline void put_le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void put_float(std::string& out, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  put_le32(out, bits);
}

inline std::string grid_header(const GridFileFields& f) {
  std::string out;
  out.push_back(static_cast<char>(f.tag));
  for (float v : {f.xmin, f.xmax, f.ymin, f.ymax, f.z0, f.fill, f.x0, f.y0, f.step, f.half})
    put_float(out, v);
  put_le32(out, static_cast<std::uint32_t>(f.nx));
  put_le32(out, static_cast<std::uint32_t>(f.ny));
  return out;
}

// One cell of the file: height, tag, three filler bytes.
inline void put_cell(std::string& out, float height, std::uint8_t tag, char filler = 0) {
  put_float(out, height);
  out.push_back(static_cast<char>(tag));
  out.append(3, filler);
}

}  // namespace kvl::zmap::test
