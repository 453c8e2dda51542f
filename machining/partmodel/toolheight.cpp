#include "machining/partmodel/toolheight.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "machining/partmodel/dimbase.h"
#include "machining/partmodel/toolframe.h"
#include "platform/console.h"
#include "platform/saturate.h"
#include "platform/units.h"
#include "support/frames/reperes.h"

namespace kvl::machining {

namespace {

constexpr float kPenUpMark = kListPenUp;
constexpr float kMinSampleRadius = 0.2f;     // the sample balls' smallest radius
constexpr float kVertexShift = 0.001f;       // ends this near the plane are moved off it
constexpr float kMinCrossingExtent = 0.0001f;
constexpr float kCoincidentCrossings = 0.002f;
constexpr float kRemovedCrossing = 99999.0f;
constexpr float kMinChordWidth = 0.001f;     // narrower chords give their higher end
constexpr float kSampleMargin = 0.002f;      // bull-nose samples count this far inside
constexpr float kBallLift = 0.000004f;
constexpr float kMinHorizontalNormal = 0.001f;
constexpr float kBoxTilt = 0.001f;           // mapped box corners that move this far in z
constexpr float kEmptyExtent = 999999.0f;
constexpr int kPauseChords = 19000;
constexpr float kPieceLength = 100.0f;       // projsegb gathers per piece of this length
constexpr float kShortSegment = 0.01f;
constexpr int kSelectionSteps = 10;
constexpr float kLowest = -999999.0f;
// Edges divided into more intervals than this are walked only where they
// lie in the band and the window (long edges would otherwise cost time in
// proportion to their length).
constexpr std::int64_t kClipFrom = 32;

struct Sample {
  float y, z, r, d2;
};

// The working tables of the queries.
struct Tables {
  float chords[4 * kMaxChords];  // y1, z1, y2, z2 each
  int nchords = 0;
  Sample samples[kMaxSamples];
  int nsamples = 0;
  int selected = 0;
  float list[3 * kMaxListPoints];
  float header[3];
};
Tables tables;

bool rotated(const float* m) { return m[0] != kNoRotation; }

const float kUnrotated[9] = {kNoRotation, 0, 0, 0, 0, 0, 0, 0, 0};

// ---- the query ----

struct Query {
  float u;                 // section plane x = u
  float rho, flat;         // corner radius (with the extra allowance), flat radius
  float band_lo, band_hi;  // u -+ (rho + A)
  float win_lo, win_hi;    // the y window
  float at_lo, at_hi;      // where heights will be asked (within or beside the window)
  const float* m;
};

enum class Outcome { ok, overflow };

void say(std::string_view text) { platform::write_list(platform::kConsoleUnit, text); }
void say_overflow() { say("ncermax "); }

// ---- one point list: sampling, offsetting and cutting ----

// The sample spacing: a ball of radius rs around each sample covers every
// ball of radius a + rho touching the edge between two samples. With
// a + rho at 0 or below the spacing is that of the smallest balls.
float sample_spacing(float rs, float t) {
  const float tp = std::max(t, 0.0f);
  return 2.0f * std::sqrt(rs * rs - tp * tp);
}

// The range of j (0 to m) for which a + j s, computed in single precision,
// may lie in [lo, hi]: the exact range widened by the steps that the
// rounding of the single-precision sum can cover, and one more on each side
// (the points are tested exactly afterwards).
void clip_steps(float a, float s, float lo, float hi, std::int64_t m, std::int64_t& jlo, std::int64_t& jhi) {
  if (s == 0.0f) {
    if (!(a >= lo && a <= hi)) jhi = -1;
    return;
  }
  const double as = std::fabs(static_cast<double>(s));
  const double rounding = 4.0 * 1.2e-7 * (std::fabs(static_cast<double>(a)) + as * static_cast<double>(m));
  const double margin = rounding / as + 1.0;
  double t1 = (static_cast<double>(lo) - a) / s, t2 = (static_cast<double>(hi) - a) / s;
  if (t1 > t2) std::swap(t1, t2);
  t1 -= margin;
  t2 += margin;
  if (!(t1 <= static_cast<double>(m)) || !(t2 >= 0.0)) {
    jhi = -1;
    return;
  }
  jlo = std::max(jlo, static_cast<std::int64_t>(std::max(std::floor(t1), 0.0)));
  jhi = std::min(jhi, static_cast<std::int64_t>(std::min(std::ceil(t2), static_cast<double>(m))));
}

// Samples the edges of the list into the sample table; `reached` tells
// whether a segment came near the band.
Outcome sample_list(const float* p, int n, float a, const Query& q, bool& reached) {
  Tables& tb = tables;
  const float h = basecmn_cmn.h;
  const float t = a + q.rho;
  const float rs = std::max(h + a + q.rho, kMinSampleRadius);
  const float d = sample_spacing(rs, t);
  const float blo = q.band_lo - a, bhi = q.band_hi + a;
  const float wlo = q.win_lo - a, whi = q.win_hi + a;
  const bool flat = q.flat != 0.0f;
  for (int i = 0; i + 1 < n; ++i) {
    const float* p1 = p + 3 * i;
    const float* p2 = p1 + 3;
    if (p1[0] > kPenUpMark || p2[0] > kPenUpMark) continue;
    if ((p1[0] < blo && p2[0] < blo) || (p1[0] > bhi && p2[0] > bhi)) continue;
    reached = true;
    const float dx = p2[0] - p1[0], dy = p2[1] - p1[1], dz = p2[2] - p1[2];
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!std::isfinite(len)) {
      say_overflow();
      return Outcome::overflow;
    }
    const std::int64_t m = static_cast<std::int64_t>(platform::saturating_int(len / d)) + 1;
    const float fm = static_cast<float>(m);
    const float sx = dx / fm, sy = dy / fm, sz = dz / fm;
    std::int64_t jlo = 0, jhi = m;
    if (m > kClipFrom) {
      clip_steps(p1[0], sx, blo, bhi, m, jlo, jhi);
      clip_steps(p1[1], sy, wlo, whi, m, jlo, jhi);
    }
    for (std::int64_t j = jlo; j <= jhi; ++j) {
      const float fj = static_cast<float>(j);
      const float x = p1[0] + fj * sx, y = p1[1] + fj * sy;
      if (!(x >= blo && x <= bhi && y >= wlo && y <= whi)) continue;
      if (tb.nsamples == kMaxSamples) {
        say_overflow();
        return Outcome::overflow;
      }
      const float z = p1[2] + fj * sz;
      const float dxu = x - q.u;
      Sample& s = tb.samples[tb.nsamples++];
      s.y = y;
      s.z = z;
      if (flat) {
        s.r = rs;
        s.d2 = dxu * dxu;
      } else {
        s.r = std::sqrt(rs * rs - dxu * dxu);
        s.d2 = 0.0f;
      }
    }
  }
  return Outcome::ok;
}

// The console pause before a cut once the chord table is nearly full: a run
// on a terminal waits for the operator's line, an unattended one goes on.
void pause_when_nearly_full() {
  if (tables.nchords <= kPauseChords || !platform::console_input_is_terminal()) return;
  std::string line;
  platform::console_read_line(line);
}

Outcome process_list(float* p, int n, float* normal, float a, const Query& q) {
  bool reached = false;
  if (sample_list(p, n, a, q, reached) == Outcome::overflow) return Outcome::overflow;
  if (!reached) return Outcome::ok;
  offset_point_list(p, n, normal, a + q.rho, q.flat);
  pause_when_nearly_full();
  int status = 0;
  sectbase(p, n, q.u, tables.chords, tables.nchords, status);
  if (status != 0) {
    say_overflow();
    return Outcome::overflow;
  }
  return Outcome::ok;
}

// Turns the points that were not pen-up points in the part frame.
void rotate_points(float* p, int n, const unsigned char* pen, const float* m) {
  if (!rotated(m)) return;
  for (int i = 0; i < n; ++i) {
    if (pen[i] != 0) continue;
    float* pt = p + 3 * i;
    rotloc(pt[0], pt[1], pt[2], pt[0], pt[1], pt[2], m);
  }
}

// ---- item boxes ----

// The corners of a box in the order the test maps them: the first four,
// then the other four.
void box_corners(const float* b, float (*c)[3]) {
  const float corners[8][3] = {{b[0], b[2], b[5]}, {b[1], b[2], b[4]}, {b[1], b[3], b[5]}, {b[0], b[3], b[4]},
                               {b[0], b[2], b[4]}, {b[1], b[2], b[5]}, {b[1], b[3], b[4]}, {b[0], b[3], b[5]}};
  std::memcpy(c, corners, sizeof corners);
}

// The item's box mapped into the frame of M: its corners (in the
// calculation frame before the rotation) turned, four of them unless one
// moves in z.
void mapped_box(const float (*mapped)[3], const float (*own)[3], const float* m, float* lo, float* hi) {
  for (int i = 0; i < 3; ++i) {
    lo[i] = kEmptyExtent;
    hi[i] = -kEmptyExtent;
  }
  bool tilts = false;
  for (int c = 0; c < 8; ++c) {
    if (c == 4 && !tilts) break;
    float p[3];
    rotloc(mapped[c][0], mapped[c][1], mapped[c][2], p[0], p[1], p[2], m);
    if (c < 4 && std::fabs(p[2] - own[c][2]) > kBoxTilt) tilts = true;
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
}

// Whether a mapped box widened by the allowance meets the band and window.
bool box_meets(const float* lo, const float* hi, float a, const Query& q) {
  return hi[0] + a >= q.band_lo && lo[0] - a <= q.band_hi && hi[1] + a >= q.win_lo && lo[1] - a <= q.win_hi;
}

bool box_in_reach(const float (*mapped)[3], const float (*own)[3], float a, const Query& q) {
  float lo[3], hi[3];
  mapped_box(mapped, own, q.m, lo, hi);
  return box_meets(lo, hi, a, q);
}

void map_corners(const float (*own)[3], float (*mapped)[3]) {
  int status = 0;
  support::frame_points(support::kSlotCad, 8, &own[0][0], &mapped[0][0], status);
}

// ---- the model in the calculation frame, kept between queries ----

// A point list of an item held in memory, mapped into the calculation frame
// (not rotated), with the box of its points that are not pen-up points.
struct CachedList {
  int offset;  // first point in the cache's arrays
  int n;
  float normal[3];
  float lo[3], hi[3];
  bool cullable;  // every point is a pen-up point in both tests or in neither
};

struct CachedItem {
  int k;
  bool cached;       // its lists are held here; otherwise read at each use
  int list_begin, list_end;
  bool refused;      // a list that lipoints refused follows the lists held
  int refused_at;    // its base.res record
  float own[8][3];   // box corners in the part frame
  float mapped[8][3];
  float lo[3], hi[3];  // the mapped box without rotation
  float allowance;
  // Lists sorted by their lowest x, and the widest list, for queries
  // without rotation.
  std::vector<int> by_x;
  float widest_x;
};

struct ModelCache {
  int generation = -1;
  int frame_status = 1;
  float frame[16] = {};
  std::vector<CachedItem> items;
  std::vector<CachedList> lists;
  std::vector<float> points;
  std::vector<unsigned char> pen;  // pen-up in the part frame (x above 90000)
};
ModelCache cache;

bool pen_up_x(const float* p) { return p[0] > kPenUpMark; }
bool pen_up_z(const float* p) { return p[2] > kPenUpMark; }

void cache_list(ModelCache& mc, const float* raw, int n, const float* header) {
  CachedList l{};
  l.offset = static_cast<int>(mc.pen.size());
  l.n = n;
  l.cullable = true;
  mc.points.resize(mc.points.size() + 3 * static_cast<std::size_t>(n));
  float* out = mc.points.data() + 3 * static_cast<std::size_t>(l.offset);
  int status = 0;
  support::frame_points(support::kSlotCad, n, raw, out, status);
  for (int i = 0; i < 3; ++i) {
    l.lo[i] = kEmptyExtent;
    l.hi[i] = -kEmptyExtent;
  }
  for (int i = 0; i < n; ++i) {
    const float* r = raw + 3 * i;
    const bool px = pen_up_x(r), pz = pen_up_z(r);
    mc.pen.push_back(px ? 1 : 0);
    if (px != pz) l.cullable = false;
    if (px) continue;
    const float* p = out + 3 * i;
    for (int c = 0; c < 3; ++c) {
      if (!std::isfinite(p[c])) l.cullable = false;
      l.lo[c] = std::min(l.lo[c], p[c]);
      l.hi[c] = std::max(l.hi[c], p[c]);
    }
  }
  repbasei(header[0], header[1], header[2], l.normal[0], l.normal[1], l.normal[2], kUnrotated);
  if (!std::isfinite(l.normal[0] + l.normal[1] + l.normal[2])) l.cullable = false;
  mc.lists.push_back(l);
}

// Lists that their box cannot cull come first.
float sort_key(const CachedList& l) { return l.cullable ? l.lo[0] : -HUGE_VALF; }

void rebuild(ModelCache& mc) {
  mc.items.clear();
  mc.lists.clear();
  mc.points.clear();
  mc.pen.clear();
  const basecmn& b = basecmn_cmn;
  for (int k = 2; k <= b.count; ++k) {
    int first, end, v10, entity;
    float box[6], a;
    lidim(k, first, end, box[0], box[1], box[2], box[3], box[4], box[5], a, v10, entity);
    if (first == 0 && k <= kMemoryItems) continue;
    CachedItem it{};
    it.k = k;
    it.allowance = a;
    box_corners(box, it.own);
    map_corners(it.own, it.mapped);
    mapped_box(it.mapped, it.own, kUnrotated, it.lo, it.hi);
    it.cached = k <= kMemoryItems && first >= 1 && end - 1 <= b.loaded_values;
    it.list_begin = static_cast<int>(mc.lists.size());
    if (it.cached) {
      int position = first;
      while (position < end) {
        const int at = position;
        int n = 0;
        lipoints(tables.list, kMaxListPoints, n, position, tables.header);
        if (n < 0) {
          it.refused = true;
          it.refused_at = at;
          break;
        }
        cache_list(mc, tables.list, n, tables.header);
      }
    }
    it.list_end = static_cast<int>(mc.lists.size());
    it.widest_x = 0.0f;
    for (int i = it.list_begin; i < it.list_end; ++i) {
      it.by_x.push_back(i);
      const CachedList& l = mc.lists[static_cast<std::size_t>(i)];
      if (l.cullable && l.hi[0] >= l.lo[0]) it.widest_x = std::max(it.widest_x, l.hi[0] - l.lo[0]);
    }
    std::stable_sort(it.by_x.begin(), it.by_x.end(),
                     [&](int x, int y) { return sort_key(mc.lists[static_cast<std::size_t>(x)]) <
                                                sort_key(mc.lists[static_cast<std::size_t>(y)]); });
    mc.items.push_back(std::move(it));
  }
}

void ensure_cache() {
  ModelCache& mc = cache;
  float frame[16];
  int status = 0;
  support::frame_matrix_get(support::kSlotCad, frame, status);
  if (mc.generation == basecmn_cmn.generation && mc.frame_status == status &&
      std::memcmp(mc.frame, frame, sizeof frame) == 0)
    return;
  mc.generation = basecmn_cmn.generation;
  mc.frame_status = status;
  std::memcpy(mc.frame, frame, sizeof frame);
  rebuild(mc);
}

// The rotated range of a list's box along row r of M transposed, widened by
// the rounding of the rotation.
void rotated_range(const CachedList& l, const float* m, int row, double& lo, double& hi) {
  lo = hi = 0.0;
  double mag = 0.0;
  for (int c = 0; c < 3; ++c) {
    const double k = m[3 * row + c];
    const double a = k * l.lo[c], b = k * l.hi[c];
    lo += std::min(a, b);
    hi += std::max(a, b);
    mag += std::max(std::fabs(a), std::fabs(b));
  }
  const double margin = 1e-5 * mag + 1e-6;
  lo -= margin;
  hi += margin;
}

// False when the list can give neither a sample nor a chord under the
// tool: all its points lie on one side of the band, or its points, offset,
// stay clear of the window and of the places asked.
bool list_may_count(const CachedList& l, float a, const Query& q) {
  if (!l.cullable) return true;
  double ulo, uhi, vlo, vhi;
  if (rotated(q.m)) {
    rotated_range(l, q.m, 0, ulo, uhi);
    rotated_range(l, q.m, 1, vlo, vhi);
  } else {
    ulo = l.lo[0], uhi = l.hi[0], vlo = l.lo[1], vhi = l.hi[1];
  }
  if (uhi < static_cast<double>(q.band_lo) - a || ulo > static_cast<double>(q.band_hi) + a) return false;
  double nv = std::fabs(l.normal[1]);
  if (rotated(q.m))
    nv = std::fabs(double{q.m[3]} * l.normal[0]) + std::fabs(double{q.m[4]} * l.normal[1]) +
         std::fabs(double{q.m[5]} * l.normal[2]);
  const double reach = std::fabs(static_cast<double>(a) + q.rho) * nv * (1 + 1e-5) + q.flat + 1e-4;
  const double lo = std::min(static_cast<double>(q.win_lo) - a, double{q.at_lo});
  const double hi = std::max(static_cast<double>(q.win_hi) + a, double{q.at_hi});
  return vhi + reach >= lo && vlo - reach <= hi;
}

Outcome cached_list(const ModelCache& mc, int index, float a, const Query& q) {
  const CachedList& l = mc.lists[static_cast<std::size_t>(index)];
  if (l.n < 2 || !list_may_count(l, a, q)) return Outcome::ok;  // a list of one point has no edge
  float* p = tables.list;
  std::memcpy(p, mc.points.data() + 3 * static_cast<std::size_t>(l.offset), 3 * static_cast<std::size_t>(l.n) * sizeof(float));
  rotate_points(p, l.n, mc.pen.data() + l.offset, q.m);
  float normal[3];
  rotloc(l.normal[0], l.normal[1], l.normal[2], normal[0], normal[1], normal[2], q.m);
  return process_list(p, l.n, normal, a, q);
}

void say_refused(int record) {
  platform::write_list(platform::kConsoleUnit, std::string_view("base.res record"), record,
                       std::string_view("point list refused"));
}

Outcome cached_item(const ModelCache& mc, const CachedItem& it, const Query& q) {
  const float a = it.allowance;
  if (rotated(q.m) ? !box_in_reach(it.mapped, it.own, a, q) : !box_meets(it.lo, it.hi, a, q)) return Outcome::ok;
  if (!rotated(q.m) && !it.by_x.empty()) {
    // Lists in order of their lowest x: those starting beyond the band are
    // skipped at once, those ending before it by their box.
    const float from = q.band_lo - a - it.widest_x;
    auto first = std::lower_bound(it.by_x.begin(), it.by_x.end(), from, [&](int i, float v) {
      return sort_key(mc.lists[static_cast<std::size_t>(i)]) < v;
    });
    // Before the first one that may reach the band only the lists that
    // their box cannot cull count.
    for (auto i = it.by_x.begin(); i != first; ++i)
      if (!mc.lists[static_cast<std::size_t>(*i)].cullable && cached_list(mc, *i, a, q) == Outcome::overflow)
        return Outcome::overflow;
    const float to = q.band_hi + a;
    for (auto i = first; i != it.by_x.end(); ++i) {
      const CachedList& l = mc.lists[static_cast<std::size_t>(*i)];
      if (l.cullable && l.lo[0] > to) continue;
      if (cached_list(mc, *i, a, q) == Outcome::overflow) return Outcome::overflow;
    }
  } else {
    for (int i = it.list_begin; i < it.list_end; ++i)
      if (cached_list(mc, i, a, q) == Outcome::overflow) return Outcome::overflow;
  }
  if (it.refused) {
    say_refused(it.refused_at);
    return Outcome::overflow;
  }
  return Outcome::ok;
}

// An item read from the files at each use.
Outcome file_item(int k, const Query& q) {
  int first, end, v10, entity;
  float box[6], a;
  lidim(k, first, end, box[0], box[1], box[2], box[3], box[4], box[5], a, v10, entity);
  if (first == 0) return Outcome::ok;
  float own[8][3], mapped[8][3];
  box_corners(box, own);
  map_corners(own, mapped);
  if (!box_in_reach(mapped, own, a, q)) return Outcome::ok;
  static unsigned char pen[kMaxListPoints];
  int position = first;
  while (position < end) {
    const int at = position;
    int n = 0;
    float* p = tables.list;
    lipoints(p, kMaxListPoints, n, position, tables.header);
    if (n < 0) {
      say_refused(at);
      return Outcome::overflow;
    }
    for (int i = 0; i < n; ++i) pen[i] = pen_up_x(p + 3 * i) ? 1 : 0;
    int status = 0;
    support::frame_points(support::kSlotCad, n, p, p, status);
    rotate_points(p, n, pen, q.m);
    float normal[3];
    repbasei(tables.header[0], tables.header[1], tables.header[2], normal[0], normal[1], normal[2], q.m);
    if (process_list(p, n, normal, a, q) == Outcome::overflow) return Outcome::overflow;
  }
  return Outcome::ok;
}

// Gathers the chords and samples of the model near the section plane.
Outcome gather(const Query& q) {
  tables.nchords = 0;
  tables.nsamples = 0;
  tables.selected = 0;
  if (basecmn_cmn.count < 2) return Outcome::ok;
  ensure_cache();
  const ModelCache& mc = cache;
  for (const CachedItem& it : mc.items) {
    const Outcome o = it.cached ? cached_item(mc, it, q) : file_item(it.k, q);
    if (o == Outcome::overflow) return Outcome::overflow;
  }
  return Outcome::ok;
}

// ---- heights ----

float chord_height(float y) {
  float z = kNoHeight;
  for (int i = 0; i < tables.nchords; ++i) {
    const float* c = tables.chords + 4 * i;
    if (!(y >= c[0] && y <= c[2])) continue;
    const float w = c[2] - c[0];
    const float zc = w >= kMinChordWidth ? c[1] + (y - c[0]) * (c[3] - c[1]) / w : std::max(c[1], c[3]);
    z = std::max(z, zc);
  }
  return z;
}

// The height at y over the chords and the first `count` samples.
float height_at(float y, int count, float flat) {
  float z = chord_height(y);
  const Sample* s = tables.samples;
  if (flat > 0.0f) {
    for (int i = 0; i < count; ++i) {
      if (!(s[i].z + s[i].r > z)) continue;
      const float dy = std::fabs(s[i].y - y);
      const float reach = flat + s[i].r - kSampleMargin;
      if (!(dy <= reach)) continue;
      const float w = std::sqrt(dy * dy + s[i].d2);
      if (!(w < reach)) continue;
      const float dw = w - flat;
      const float zs = w <= flat ? s[i].z + s[i].r : s[i].z + std::sqrt(s[i].r * s[i].r - dw * dw);
      z = std::max(z, zs);
    }
  } else {
    for (int i = 0; i < count; ++i) {
      const float dy = s[i].y - y;
      if (!(s[i].r > std::fabs(dy)) || !(s[i].z + s[i].r > z)) continue;
      z = std::max(z, s[i].z + std::sqrt(s[i].r * s[i].r - dy * dy + kBallLift));
    }
  }
  return z;
}

// Moves the samples that may reach [vlo, vhi] to the front of the table and
// drops for good those behind vlo.
void select_samples(float vlo, float vhi, float flat) {
  Tables& tb = tables;
  int sel = 0;
  for (int i = 0; i < tb.nsamples;) {
    const Sample s = tb.samples[i];
    const float reach = flat != 0.0f ? s.r + flat : s.r;
    if (s.y + reach < vlo) {
      tb.samples[i] = tb.samples[--tb.nsamples];
      continue;
    }
    if (!(s.y - reach > vhi)) std::swap(tb.samples[sel++], tb.samples[i]);
    ++i;
  }
  tb.selected = sel;
}

Query make_query(float u, float rho, float ylo, float yhi, const float* m) {
  Query q;
  q.u = u;
  q.rho = rho;
  q.flat = outbase_cmn.flat;
  const float reach = rho + q.flat;
  q.band_lo = u - reach;
  q.band_hi = u + reach;
  q.win_lo = ylo - reach;
  q.win_hi = yhi + reach;
  q.at_lo = ylo;
  q.at_hi = yhi;
  q.m = m;
  return q;
}

// ---- sectbase ----

struct Crossing {
  float y, z;
};

}  // namespace

void offset_point_list(float* points, const int& n, float* normal, const float& t, const float& flat) {
  if (normal[2] < 0.0f)
    for (int i = 0; i < 3; ++i) normal[i] = -normal[i];
  float hx = 0.0f, hy = 0.0f;
  if (flat > 0.0f) {
    const float hl = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1]);
    if (hl > kMinHorizontalNormal) {
      hx = normal[0] / hl;
      hy = normal[1] / hl;
    }
  }
  const float mx = normal[0] * t + flat * hx, my = normal[1] * t + flat * hy, mz = normal[2] * t;
  for (int i = 0; i < n; ++i) {
    float* pt = points + 3 * i;
    if (pt[0] > kPenUpMark) continue;
    pt[0] += mx;
    pt[1] += my;
    pt[2] += mz;
  }
}

void sectbase(float* points, const int& n, const float& u, float* chords, int& count, int& status) {
  status = 0;
  const float cu = u;
  Crossing cr[kMaxCrossings];
  int nc = 0;
  for (int i = 0; i + 1 < n; ++i) {
    float* p1 = points + 3 * i;
    float* p2 = p1 + 3;
    if (pen_up_z(p1) || pen_up_z(p2)) continue;
    if (std::fabs(p1[0] - cu) <= kVertexShift) p1[0] = cu + kVertexShift;
    if (std::fabs(p2[0] - cu) <= kVertexShift) p2[0] = cu + kVertexShift;
    if ((p1[0] < cu && p2[0] < cu) || (p1[0] > cu && p2[0] > cu)) continue;
    const float dx = p2[0] - p1[0];
    if (std::fabs(dx) < kMinCrossingExtent) continue;
    if (nc == kMaxCrossings) {
      status = 1;
      return;
    }
    const float f = (cu - p1[0]) / dx;
    cr[nc++] = {p1[1] + f * (p2[1] - p1[1]), p1[2] + f * (p2[2] - p1[2])};
  }
  // Crossings that coincide cancel in pairs.
  for (int i = 0; i < nc; ++i) {
    if (cr[i].y == kRemovedCrossing) continue;
    for (int j = i + 1; j < nc; ++j) {
      if (cr[j].y == kRemovedCrossing || !(std::fabs(cr[j].y - cr[i].y) <= kCoincidentCrossings)) continue;
      cr[i].y = cr[j].y = kRemovedCrossing;
      break;
    }
  }
  // Exchange sort by y; the removed ones go last.
  for (int i = 0; i < nc; ++i)
    for (int j = i + 1; j < nc; ++j)
      if (cr[j].y < cr[i].y) std::swap(cr[i], cr[j]);
  int kept = 0;
  while (kept < nc && cr[kept].y < kPenUpMark) ++kept;
  if (kept % 2 != 0) return;
  if (count < 0 || kept / 2 > kMaxChords - count) {
    status = 1;
    return;
  }
  for (int i = 0; i < kept; i += 2) {
    float* c = chords + 4 * count++;
    c[0] = cr[i].y;
    c[1] = cr[i].z;
    c[2] = cr[i + 1].y;
    c[3] = cr[i + 1].z;
  }
}

void zpoint(const float& x, const float& y, const float& e, float& z, int& flag) {
  const float px = x, py = y;
  const Query q = make_query(px, outbase_cmn.rho0 + e, py, py, outbase_cmn.m);
  if (gather(q) == Outcome::overflow) {
    flag = 1;
    return;
  }
  z = height_at(py, tables.nsamples, q.flat);
  flag = 0;
}

void projsegb(const float& x1, const float& y1, const float& x2, const float& y2, const float& e,
              float& step, float* points, const int& capacity, int& n) {
  n = 0;
  if (!(step > 0.0f)) step = 1.0f;
  const float st = step;
  const float ax = x1, ay = y1, bx = x2, by = y2;
  const float dx = bx - ax, dy = by - ay;
  if (std::sqrt(dx * dx + dy * dy) < kShortSegment) {
    if (capacity < 2) return;
    float z = 0.0f;
    int flag = 0;
    zpoint(ax, ay, e, z, flag);
    if (flag != 0) return;
    const float out[6] = {ax, ay, z, bx, by, z};
    std::memcpy(points, out, sizeof out);
    n = 2;
    return;
  }
  float m[9];
  matseg(ax, ay, bx, by, m);
  float u, vs, ve, w;
  rotloc(ax, ay, 0.0f, u, vs, w, m);
  rotloc(bx, by, 0.0f, u, ve, w, m);
  const float rho = outbase_cmn.rho0 + e;
  const float flat = outbase_cmn.flat;
  const std::int64_t pieces = static_cast<std::int64_t>(platform::saturating_int((ve - vs) / kPieceLength)) + 1;
  if (pieces < 1 || pieces > capacity) return;
  const int k = static_cast<int>(pieces);
  const float piece = (ve - vs) / static_cast<float>(k);
  int count = 0;
  for (int i = 0; i < k; ++i) {
    const float va = vs + static_cast<float>(i) * piece;
    const float vb = i + 1 == k ? ve : vs + static_cast<float>(i + 1) * piece;
    if (gather(make_query(u, rho, va, vb, m)) == Outcome::overflow) {
      n = 0;
      return;
    }
    const std::int64_t intervals = static_cast<std::int64_t>(platform::saturating_int((vb - va) / st)) + 1;
    if (intervals < 1 || intervals > static_cast<std::int64_t>(capacity) - count - 1) {
      n = 0;
      return;
    }
    const int steps = static_cast<int>(intervals);
    const float dv = (vb - va) / static_cast<float>(steps);
    const float width = kSelectionSteps * st;
    float sel_lo = 0.0f, sel_hi = -1.0f;
    for (int j = 0; j <= steps; ++j) {
      const float v = va + static_cast<float>(j) * dv;
      if (j == 0 || v > sel_hi || v < sel_lo) {
        sel_lo = v;
        sel_hi = v + width;
        select_samples(sel_lo, sel_hi, flat);
      }
      const float z = height_at(v, tables.selected, flat);
      float* p = points + 3 * count++;
      rotglo(u, v, z, p[0], p[1], p[2], m);
    }
    // The piece's last point is the next piece's first.
    if (i + 1 < k) --count;
  }
  n = count;
}

void projpts(const float& x1, const float& y1, const float& x2, const float& y2, float& zmax,
             const float& zdef, const float& e, float& step, float* points, const int& capacity) {
  const float def = zdef;
  int n = 0;
  projsegb(x1, y1, x2, y2, e, step, points, capacity, n);
  float top = kLowest;
  if (n == 0) {
    zmax = def;
    return;
  }
  for (int i = 0; i < n; ++i) {
    float& z = points[3 * i + 2];
    if (z < kMissingHeight) z = def;
    top = std::max(top, z);
  }
  zmax = top;
}

}  // namespace kvl::machining
