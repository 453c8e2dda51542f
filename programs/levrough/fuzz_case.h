// One case of the machining of a level and zone decoded from arbitrary
// bytes, for the fuzz target and its seeded test: a small contour set
// (points on a grid of 0.25 within +-32, consecutive repeats dropped), end
// table, marks and done flags, residual points, entry and current points,
// level limits, a part model of boxes behind the seam, the run's values,
// and user plunge points. usiniv machines it into a result file, then
// choixper chooses among the user points. The sizes stay within what the
// routines take without stopping the run (runs of at most 24 points, no
// contour of a single point left undone).
//
// Header only: the user links kvl_levrough_core and kvl_testing.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/units.h"
#include "programs/levrough/lrrdr.h"
#include "programs/levrough/usiniv.h"
#include "programs/roughing/choixper.h"
#include "testing/box_part_model.h"

namespace kvl::levrough::fuzzcase {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  float coordinate() { return 0.25f * static_cast<float>(static_cast<std::int8_t>(next())); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Case {
  std::vector<float> x, y, lx, ly, ux, uy;
  std::vector<int> end, closed, kind;
  LevelZone zone;
  float cx = kNoEntry, cy = kNoEntry;
  int found = 0;
  std::vector<testing::PartBox> boxes;
};

inline Case decode(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  Case c;
  lrrdr = Lrrdr{};
  const std::uint8_t flags = in.next();
  const std::uint8_t sizes = in.next();
  const float angles[8] = {1, 3, 10, 45, 90, 0.5f, 20, 89.5f};
  LevelZone& z = c.zone;
  z.mode205 = flags & 1;
  z.traversal = (flags & 2) != 0 ? 2 : 1;
  z.open_cut = (flags >> 2) & 1;
  lrrdr.link = {(flags & 8) != 0 ? 2 : 1, (flags >> 7) & 1, 5.0f, 0};
  lrrdr.mode205 = z.mode205;
  z.angle = angles[(flags >> 4) & 7];
  z.step = 0.5f + 0.5f * static_cast<float>(sizes & 15);
  z.small = 0.01f + 0.5f * static_cast<float>((sizes >> 4) & 3);
  z.zlevel = -5.0f;
  z.ztop = -5.0f + 0.25f * static_cast<float>(in.next() % 20);
  z.clearance = z.link_clearance = 25.0f;
  z.margin = 3.0f;
  z.approach = z.ztop + 0.5f;

  const int ncont = 1 + in.next() % 8;
  for (int k = 1; k <= ncont; ++k) {
    const std::uint8_t head = in.next();
    const int n = 2 + head % 23;
    const std::size_t start = c.x.size();
    for (int i = 0; i < n; ++i) {
      const float px = in.coordinate(), py = in.coordinate();
      if (c.x.size() > start && c.x.back() == px && c.y.back() == py) continue;
      c.x.push_back(px), c.y.push_back(py);
    }
    if ((head & 0x20) != 0 && c.x.size() - start >= 3 && (c.x.back() != c.x[start] || c.y.back() != c.y[start]))
      c.x.push_back(c.x[start]), c.y.push_back(c.y[start]);
    const int count = static_cast<int>(c.x.size() - start);
    c.end.push_back(static_cast<int>(c.x.size()));
    c.closed.push_back(count >= 4 && c.x.back() == c.x[start] && c.y.back() == c.y[start] ? 1 : 0);
    c.kind.push_back((head >> 6) & 1);
    lrrdr.mark[k - 1] = (head & 0x80) != 0 ? kContourHole : 0;
    lrrdr.done[k - 1] = count < 2 || (head & 0x40) != 0 ? 1 : 0;
  }
  const int nres = in.next() % 8;
  lrrdr.residuals.n = nres;
  for (int r = 0; r < nres; ++r) lrrdr.residuals.x[r] = in.coordinate(), lrrdr.residuals.y[r] = in.coordinate();
  if (in.next() & 1) z.ex = in.coordinate(), z.ey = in.coordinate();
  if (in.next() & 1) c.cx = in.coordinate(), c.cy = in.coordinate();
  c.found = in.next() & 1;
  z.remembered = in.next() % 9;
  const int nlim = in.next() % 12;
  for (int i = 0; i < nlim; ++i) {
    const std::uint8_t b = in.next();
    if (i == 0 || b % 5 == 0) c.lx.push_back(99999.0f), c.ly.push_back(99999.0f);
    c.lx.push_back(in.coordinate()), c.ly.push_back(in.coordinate());
  }
  const int nboxes = in.next() % 4;
  for (int i = 0; i < nboxes; ++i) {
    const float x0 = in.coordinate(), y0 = in.coordinate();
    const float w = 0.5f * static_cast<float>(in.next() % 64), h = 0.5f * static_cast<float>(in.next() % 64);
    c.boxes.push_back({x0, x0 + w, y0, y0 + h, -12.0f + 0.1f * static_cast<float>(in.next())});
  }
  const int nuser = in.next() % 6;
  for (int i = 0; i < nuser; ++i) c.ux.push_back(in.coordinate()), c.uy.push_back(in.coordinate());

  z.npts = static_cast<int>(c.x.size());
  z.x = c.x.data();
  z.y = c.y.data();
  z.ncont = ncont;
  z.end = c.end.data();
  z.nlim = static_cast<int>(c.lx.size());
  z.lx = c.lx.data();
  z.ly = c.ly.data();
  return c;
}

// True when every line of the result text holds finite numbers.
inline bool finite_lines(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t eol = text.find('\n', at);
    const std::string line(text.substr(at, eol == std::string_view::npos ? std::string_view::npos : eol - at));
    at = eol == std::string_view::npos ? text.size() : eol + 1;
    for (int f = 0; f < 3; ++f) {
      if (line.size() < static_cast<std::size_t>(10 * (f + 1))) return false;
      const std::string field = line.substr(static_cast<std::size_t>(10 * f), 10);
      char* stop = nullptr;
      const double v = std::strtod(field.c_str(), &stop);
      if (stop == field.c_str() || !std::isfinite(v)) return false;
    }
  }
  return true;
}

// Runs the case with its result file `path` on `unit`; true when every
// point written is finite and the chosen user point is one of them.
inline bool run(const std::uint8_t* data, std::size_t size, const std::string& path, int unit,
                std::string* text = nullptr) {
  Case c = decode(data, size);
  testing::BoxPartModel model(c.boxes);
  if (platform::unit_open(unit, path, {platform::FileStatus::replace}) != platform::kOk) return true;
  c.zone.unit = unit;
  usiniv(c.zone, c.cx, c.cy, c.found);
  int index = -1, kind = -1;
  choixper(c.zone.mode205, c.zone.npts, c.zone.x, c.zone.y, c.zone.ncont, c.zone.end, c.closed.data(),
           c.kind.data(), c.zone.zlevel, static_cast<int>(c.ux.size()), c.ux.data(), c.uy.data(), index, kind);
  (void)platform::unit_close(unit);
  std::string lines;
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) lines.append(buf, n);
    std::fclose(f);
  }
  if (text != nullptr) *text = lines;
  const bool chosen_ok = index >= 0 && index <= static_cast<int>(c.ux.size()) && kind >= 0 && kind <= 2 &&
                         (index == 0) == (kind == 0);
  return finite_lines(lines) && chosen_ok && std::isfinite(c.cx) && std::isfinite(c.cy);
}

}  // namespace kvl::levrough::fuzzcase
