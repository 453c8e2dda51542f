// Job directories for flatlevel, built from readable tables: model bases of
// flat (and other) faces, the tool's .mul and .bin files, surf.cnf, and the
// work files the outside module writes between runs A and B.
//
// The model: basepart.bas with the header (last record, base counts), the
// parameter and reserved records, then one entity per face (entity 10 the
// first); basevisu.bas with its header, then per entity a separator
// (99998, 99998, 99998) and the points of its curves, a pen-up point
// (99999, 99999, 99999) between curves. Each entity's values: value 1 its
// type value, value 3 its state, value 6, value 7, and its first point
// record in value 8 (type value 1) or value 9 (type value 0). The bytes are
// built here on their own (testing/part_model.h), apart from the product.
//
// Header only: the user links kvl_testing.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "testing/framed_file.h"
#include "testing/part_model.h"
#include "testing/program_job.h"
#include "testing/stock_sections.h"

namespace kvl::testing {

struct FlatEntity {
  std::vector<ModelLoop> curves;
  float type = 1.0f;  // value 1: 1 takes the points from value 8, 0 from value 9
  int state = 1;      // value 3
  int value6 = 0;
  float value7 = 0.0f;
  bool no_start = false;  // its start record left 0
};

// A rectangle's outline at height z, anticlockwise from (x0, y0), with
// `per_side` points on each side (the corner first), closed: its first
// point repeated at its end, as the model's curves come.
inline ModelLoop rectangle(float x0, float y0, float x1, float y1, float z, int per_side = 1) {
  ModelLoop out;
  const float xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < per_side; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(per_side);
      out.push_back({xs[s] + t * (xs[s + 1] - xs[s]), ys[s] + t * (ys[s + 1] - ys[s]), z});
    }
  out.push_back(out.front());
  return out;
}

// The same, clockwise (a hole's order).
inline ModelLoop rectangle_cw(float x0, float y0, float x1, float y1, float z, int per_side = 1) {
  ModelLoop l = rectangle(x0, y0, x1, y1, z, per_side);
  return ModelLoop(l.rbegin(), l.rend());
}

inline FlatEntity flat_face(std::vector<ModelLoop> curves) {
  FlatEntity e;
  e.curves = std::move(curves);
  return e;
}

// basepart.bas and basevisu.bas of the entities in `dir`.
inline void write_flat_model(const std::string& dir, const std::vector<FlatEntity>& entities) {
  constexpr float kSep = 99998.0f, kPen = 99999.0f;
  DirectRecords visu{3, 1, {}}, part{12, 1, {}};
  visu.add({kSep, kSep, kSep});
  for (int k = 1; k < 10; ++k) part.add({});
  for (const FlatEntity& e : entities) {
    visu.add({kSep, kSep, kSep});
    const float start = e.no_start ? 0.0f : static_cast<float>(visu.count() + 1);
    for (std::size_t c = 0; c < e.curves.size(); ++c) {
      if (c > 0) visu.add({kPen, kPen, kPen});
      for (const ModelPoint& p : e.curves[c]) visu.add({p.x, p.y, p.z});
    }
    const float v8 = e.type == 1.0f ? start : 0.0f;
    const float v9 = e.type == 1.0f ? 0.0f : start;
    part.add({e.type, 0, static_cast<float>(e.state), 0, 0, static_cast<float>(e.value6), e.value7, v8, v9, 0, 0, 0});
  }
  part.data[0] = static_cast<float>(part.count());
  part.data[7] = static_cast<float>(visu.count());
  write_direct_fb(dir + "/basevisu.bas", visu);
  write_direct_fb(dir + "/basepart.bas", part);
}

// A frame file of the identity (title, forward and inverse matrices by
// columns), then the part extents.
inline std::string mul_file(float xmin, float xmax, float ymin, float ymax) {
  std::string s = "identity\r\n";
  for (int m = 0; m < 2; ++m)
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) s += r == c ? " 1.0" : " 0.0";
      s += "\r\n";
    }
  char line[96];
  std::snprintf(line, sizeof line, " %g %g\r\n %g %g\r\n", static_cast<double>(xmin), static_cast<double>(xmax),
                static_cast<double>(ymin), static_cast<double>(ymax));
  return s + line;
}

// A flatlevel job: tool 3 (parameters 1 = 1, 2 = 3, 3 = 2 the radius, 9 =
// 0.05 the flatness tolerance, 10 = 0, 11 = 0 unless changed), its .mul over
// 0..100 x 0..100, the general catalogue texts the runs show.
class FlatJob : public ProgramJob {
 public:
  static constexpr int kTool = 3;

  FlatJob() {
    catalogue({{36, "Stock clipping"}, {139, "Flat finishing"}, {166, "Flat levels"}});
    params({});
    put_zone("outil3.mul", mul_file(0, 100, 0, 100));
  }
  void params(const std::map<int, float>& changes) const {
    std::map<int, float> v = {{1, 1.0f}, {2, static_cast<float>(kTool)}, {3, 2.0f}, {9, 0.05f}};
    for (const auto& [k, x] : changes) v[k] = x;
    tool_parameters(v);
  }
  void put_zone(std::string_view name, std::string_view bytes) const { write("zone/" + std::string(name), bytes); }
  std::string get_zone(std::string_view name) const { return read("zone/" + std::string(name)); }
  bool has_zone(std::string_view name) const { return exists("zone/" + std::string(name)); }
  void model(const std::vector<FlatEntity>& entities) const { write_flat_model(zone(), entities); }

  // What the outside module writes between runs A and B.
  void pass_file(int level, int zone, const std::vector<std::vector<ModelPoint>>& contours) const {
    std::vector<Record> recs;
    for (const auto& c : contours) {
      recs.push_back({99999.0f, static_cast<float>(level), static_cast<float>(zone)});
      for (const ModelPoint& p : c) recs.push_back({p.x, p.y, 1.0f});
    }
    put_tmp_records("pm" + std::to_string(level) + "." + std::to_string(zone), recs);
  }
  void pass_order(const std::vector<std::vector<int>>& records) const {
    std::vector<Record> recs;
    for (const auto& r : records) recs.push_back({r.at(0), r.at(1), r.at(2)});
    put_tmp_records("optimiz.tmp", recs);
  }
  void stock(const std::vector<StockSection>& sections) const { write_stock_sections(zone() + "/brutx.bin", sections); }
};

}  // namespace kvl::testing
