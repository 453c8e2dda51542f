// A part model for tests and benchmarks, written from a table of planar
// polygonal faces: base.dim and base.res (the dimension items the tool
// height queries read) and the record bases basepart.bas, basevisu.bas,
// baseface.bas and basedim.bas, all consistent with each other.
//
// - basepart.bas: header (last record, type-1 count, base counts), nine
//   reserved records, one entity of type 1 per face (state as given, value 8
//   its run in basevisu.bas, value 11 its run in baseface.bas).
// - basevisu.bas: per face a separator, then its loops' points with a pen-up
//   point (99999, 99999, 99999) between loops.
// - baseface.bas: per face a separator, a group block (2, 0, 0), one group
//   (n, 0, 0) and n points per loop, and the group of 0.
// - basedim.bas: record k the box of entity k (records 1 to 9 empty).
// - base.dim / base.res: consecutive faces packed into items of
//   `faces_per_item`; each face one point list: n, its unit plane normal,
//   then its loops, each closed (first point repeated) and separated by
//   pen-up points. Record numbers of 5000000 and more are written as
//   two-part numbers; `first_result_record` moves the lists that far into
//   base.res (the records before hold 0, left as a hole in the file).
//
// The bytes are built here on their own, apart from the product's writers
// and readers: little-endian direct fb files ("KRVL", 160-byte header, the
// descriptor and its NUL, the 128-byte record 0, the records).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvl::testing {

struct ModelPoint {
  float x = 0, y = 0, z = 0;
};
using ModelLoop = std::vector<ModelPoint>;

// One planar face: its loops (outer first, then holes) and its allowance.
struct ModelFace {
  std::vector<ModelLoop> loops;
  float allowance = 0.0f;
  int state = 1;                     // the entity's state in basepart.bas
  std::optional<ModelPoint> normal;  // from the first loop (Newell) when absent
};

struct PartModelOptions {
  int faces_per_item = 1;  // faces of one item share its allowance
  std::int64_t first_result_record = 1;
  bool record_bases = true;  // also basepart.bas, basevisu.bas, baseface.bas, basedim.bas
};

// Records of one direct fb file of `values` reals a record. Records from
// `first_record` on hold `data` (values per record, one after another); the
// ones before are zeros.
struct DirectRecords {
  int values = 1;
  std::int64_t first_record = 1;
  std::vector<float> data;

  // One record; values not given are 0.
  void add(std::initializer_list<float> record) {
    if (record.size() > static_cast<std::size_t>(values)) throw std::invalid_argument("record too long");
    data.insert(data.end(), record.begin(), record.end());
    data.insert(data.end(), static_cast<std::size_t>(values) - record.size(), 0.0f);
  }
  std::int64_t count() const {
    return first_record - 1 + static_cast<std::int64_t>(data.size()) / values;
  }
};

namespace part_model_detail {

inline void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void put_float(std::string& s, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  put32(s, u);
}

// The header, descriptor and record 0 of a direct fb file of `values` R items.
inline std::string direct_head(int values, std::int64_t count) {
  char desc[8];
  std::snprintf(desc, sizeof desc, "%03dR ", values);
  const std::uint32_t r0 = 160 + 5 + 1;
  std::string s = "KRVL";
  put32(s, 0xFFFFFFFFu);
  put32(s, static_cast<std::uint32_t>(r0 + 128 + count * 4 * values));
  put32(s, r0);
  put32(s, static_cast<std::uint32_t>(count));
  put32(s, 0);
  s.append(128, '\0');
  s += std::string("\x01\x01\x00\x01\x00\x00\x00\x00", 8);
  s += desc;
  s.push_back('\0');
  s.append(128, '\0');
  return s;
}

inline void two_part(std::int64_t n, float& a, float& b) {
  if (n < 5000000) {
    a = static_cast<float>(n);
    b = 0;
  } else {
    a = -static_cast<float>(n / 1000);
    b = static_cast<float>(n % 1000);
  }
}

inline ModelPoint newell_normal(const ModelLoop& loop) {
  double nx = 0, ny = 0, nz = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const ModelPoint& p = loop[i];
    const ModelPoint& q = loop[(i + 1) % loop.size()];
    nx += (static_cast<double>(p.y) - q.y) * (static_cast<double>(p.z) + q.z);
    ny += (static_cast<double>(p.z) - q.z) * (static_cast<double>(p.x) + q.x);
    nz += (static_cast<double>(p.x) - q.x) * (static_cast<double>(p.y) + q.y);
  }
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len == 0) return {0, 0, 1};
  return {static_cast<float>(nx / len), static_cast<float>(ny / len), static_cast<float>(nz / len)};
}

inline bool same(const ModelPoint& a, const ModelPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The loops of a face, each closed, as one list of points with pen-up
// points between the loops.
inline std::vector<ModelPoint> face_points(const ModelFace& f, bool close) {
  std::vector<ModelPoint> out;
  for (std::size_t l = 0; l < f.loops.size(); ++l) {
    if (l > 0) out.push_back({99999, 99999, 99999});
    const ModelLoop& loop = f.loops[l];
    out.insert(out.end(), loop.begin(), loop.end());
    if (close && !loop.empty() && !same(loop.front(), loop.back())) out.push_back(loop.front());
  }
  return out;
}

inline void grow(float* box, const ModelPoint& p) {
  box[0] = std::min(box[0], p.x), box[1] = std::max(box[1], p.x);
  box[2] = std::min(box[2], p.y), box[3] = std::max(box[3], p.y);
  box[4] = std::min(box[4], p.z), box[5] = std::max(box[5], p.z);
}

inline void face_box(const ModelFace& f, float* box) {
  for (const ModelLoop& loop : f.loops)
    for (const ModelPoint& p : loop) grow(box, p);
}

}  // namespace part_model_detail

// Writes a direct fb file; throws when it cannot. The records before
// `first_record` are a hole (zeros) in the file.
inline void write_direct_fb(const std::string& path, const DirectRecords& r) {
  using namespace part_model_detail;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string head = direct_head(r.values, r.count());
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  out.seekp(static_cast<std::streamoff>(head.size()) + (r.first_record - 1) * 4 * r.values);
  std::string body;
  body.reserve(r.data.size() * 4);
  for (float v : r.data) put_float(body, v);
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// The bytes of a direct fb file of records (no hole).
inline std::string direct_fb_bytes(int values, const std::vector<std::vector<float>>& records) {
  using namespace part_model_detail;
  std::string s = direct_head(values, static_cast<std::int64_t>(records.size()));
  for (const auto& rec : records)
    for (int i = 0; i < values; ++i) put_float(s, i < static_cast<int>(rec.size()) ? rec[static_cast<std::size_t>(i)] : 0.0f);
  return s;
}

// Writes the part model of the faces into the directory `dir`.
inline void write_part_model(const std::string& dir, const std::vector<ModelFace>& faces,
                             const PartModelOptions& options = {}) {
  using namespace part_model_detail;
  const int per_item = std::max(1, options.faces_per_item);
  const int entities = static_cast<int>(faces.size());
  constexpr int kFirstEntity = 10;

  // base.dim and base.res.
  DirectRecords dim{15, 1, {}};
  DirectRecords res{1, std::max<std::int64_t>(1, options.first_result_record), {}};
  const int items = (entities + per_item - 1) / per_item;
  dim.add({static_cast<float>(items + 1)});
  for (int i = 0; i < items; ++i) {
    const int f0 = i * per_item;
    const int f1 = std::min(entities, f0 + per_item);
    float box[6] = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
    const std::int64_t first = res.count() + 1;
    for (int f = f0; f < f1; ++f) {
      const ModelFace& face = faces[static_cast<std::size_t>(f)];
      if (face.allowance != faces[static_cast<std::size_t>(f0)].allowance)
        throw std::invalid_argument("faces of one item must share its allowance");
      face_box(face, box);
      const std::vector<ModelPoint> pts = face_points(face, true);
      const ModelPoint n = face.normal ? *face.normal : newell_normal(face.loops.at(0));
      res.data.insert(res.data.end(), {static_cast<float>(pts.size()), n.x, n.y, n.z});
      for (const ModelPoint& p : pts) res.data.insert(res.data.end(), {p.x, p.y, p.z});
    }
    const std::int64_t end = res.count() + 1;
    float a1, a12, a2, a13;
    two_part(first, a1, a12);
    two_part(end, a2, a13);
    dim.add({a1, a2, box[0], box[1], box[2], box[3], box[4], box[5],
             faces[static_cast<std::size_t>(f0)].allowance, 0.0f, static_cast<float>(kFirstEntity + f0), a12, a13});
  }
  write_direct_fb(dir + "/base.dim", dim);
  write_direct_fb(dir + "/base.res", res);
  if (!options.record_bases) return;

  // basevisu.bas, baseface.bas, basedim.bas and basepart.bas.
  constexpr float kSep = 99998.0f;
  DirectRecords visu{3, 1, {}}, face_base{3, 1, {}}, boxes{6, 1, {}}, part{12, 1, {}};
  visu.add({kSep, kSep, kSep});
  face_base.add({kSep, kSep, kSep});
  for (int k = 1; k < kFirstEntity; ++k) boxes.add({99999, 99999, 99999, 99999, 99999, 99999});
  part.add({});  // the header, filled in below
  for (int k = 2; k < kFirstEntity; ++k) part.add({});
  for (const ModelFace& face : faces) {
    visu.add({kSep, kSep, kSep});
    const std::int64_t visu_start = visu.count() + 1;
    for (const ModelPoint& p : face_points(face, false)) visu.add({p.x, p.y, p.z});
    face_base.add({kSep, kSep, kSep});
    const std::int64_t face_start = face_base.count() + 1;
    face_base.add({2, 0, 0});
    for (const ModelLoop& loop : face.loops) {
      face_base.add({static_cast<float>(loop.size()), 0, 0});
      for (const ModelPoint& p : loop) face_base.add({p.x, p.y, p.z});
    }
    face_base.add({0, 0, 0});
    float box[6] = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
    face_box(face, box);
    boxes.add({box[0], box[1], box[2], box[3], box[4], box[5]});
    part.add({1, 0, static_cast<float>(face.state), 0, 0, 0, 0, static_cast<float>(visu_start), 0, 0,
              static_cast<float>(face_start), 0});
  }
  const float header[12] = {static_cast<float>(part.count()), static_cast<float>(entities), 0, 0, 0, 0, 0,
                            static_cast<float>(visu.count()), 0, 0, static_cast<float>(face_base.count()), 0};
  std::copy(header, header + 12, part.data.begin());
  write_direct_fb(dir + "/basevisu.bas", visu);
  write_direct_fb(dir + "/baseface.bas", face_base);
  write_direct_fb(dir + "/basedim.bas", boxes);
  write_direct_fb(dir + "/basepart.bas", part);
}

}  // namespace kvl::testing
