/*
 * Writes the height grid or the tool mesh as text for viewing. Each export first rejects an empty
 * grid, window or mesh, and only then does write_text open the file, let a callback fill a TextOut
 * buffer and commit the result. Grid exports walk the node ranges that window_range computes. Tool
 * exports receive their triangles one at a time from tool_triangles, which both tool formats
 * share, so the two list the same triangles in the same order.
 */
#include "zmap/mesh.h"

#include <charconv>
#include <vector>

#include "zmap/codes.h"
#include "zmap/index.h"
#include "zmap/tool.h"
#include "zmap/zfile.h"
#include "zmap/zmap.h"

namespace kvl::zmap {

namespace {

constexpr float kSeparator = 99999.0f;
constexpr int kSeparatorCode = 9999;
constexpr int kMoveCode = -1003;
constexpr float kGridLinesHeader = 99999.0f;
constexpr float kToolLinesHeader = 10.0f;
constexpr std::size_t kFlushAt = 1 << 16;

// A text file built in a buffer and written out in pieces.
class TextOut {
 public:
  explicit TextOut(OutFile& out) : out_(out) {}
  // printf "%.{precision}f" padded on the left to `width`.
  void fixed(float v, int precision, int width = 0) {
    char buf[64];
    // The buffer holds any float: 39 integer digits, a sign, a point and the 6 decimals used at
    // most here make 47 characters. Unlike printf, to_chars ignores the process locale.
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, precision);
    pad(buf, r.ptr, width);
  }
  void integer(long long v, int width = 0) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    pad(buf, r.ptr, width);
  }
  void text(const char* s) {
    while (*s != '\0') text_.push_back(*s++);
  }
  void end_line() {
    text_.push_back('\r');
    text_.push_back('\n');
    // The size is tested only at line ends, so the buffer can pass kFlushAt by part of a line and
    // a line is never split between two writes.
    if (text_.size() >= kFlushAt) flush();
  }
  bool flush() {
    const bool ok = out_.write(text_.data(), text_.size());
    text_.clear();
    return ok;
  }
  // The commit is reached only when the last flush succeeds; otherwise the file under the final
  // name stays as it was.
  bool finish() { return flush() && out_.commit(); }

 private:
  // Pads but never cuts: -123456.000 takes 11 characters in a column of 10 and shifts the rest of
  // its line.
  void pad(const char* b, const char* e, int width) {
    for (int n = static_cast<int>(e - b); n < width; ++n) text_.push_back(' ');
    text_.insert(text_.end(), b, e);
  }
  // Held by reference, so the OutFile must outlive this object; write_text declares it first.
  OutFile& out_;
  std::vector<char> text_;
};

struct Range {
  int ix0, ix1, iy0, iy1;
};

// The window cut to the grid window and its nearest-node ranges; false when
// a range holds one node or none.
bool window_range(const ZMap& g, float x1, float y1, float x2, float y2, Range& r) {
  const ClipWindow& gw = g.grid_window();
  float xlo = x1 < x2 ? x1 : x2, xhi = x1 < x2 ? x2 : x1;
  float ylo = y1 < y2 ? y1 : y2, yhi = y1 < y2 ? y2 : y1;
  if (xlo < gw.xmin()) xlo = gw.xmin();
  if (xhi > gw.xmax()) xhi = gw.xmax();
  if (ylo < gw.ymin()) ylo = gw.ymin();
  if (yhi > gw.ymax()) yhi = gw.ymax();
  // A window wholly outside the grid also ends here, because cutting one side moves it past the
  // other. A NaN corner passes through the comparisons above unchanged and makes this test fail.
  if (!(xlo <= xhi && ylo <= yhi)) return false;  // also NaN
  r.ix0 = clamp_index(g.nearest_x(xlo), g.nx());
  r.ix1 = clamp_index(g.nearest_x(xhi), g.nx());
  r.iy0 = clamp_index(g.nearest_y(ylo), g.ny());
  r.iy1 = clamp_index(g.nearest_y(yhi), g.ny());
  // Strictly less, since a mesh or polyline needs two nodes each way. At step 1 with nodes at
  // whole coordinates, 0.2 and 0.3 both round to node 0 and are refused.
  return r.ix0 < r.ix1 && r.iy0 < r.iy1;
}

void point_line(TextOut& t, float x, float y, float z, int code) {
  t.fixed(x, 3, 10);
  t.fixed(y, 3, 10);
  t.fixed(z, 3, 10);
  t.integer(code, 6);
  t.end_line();
}

// Uses the column widths of point_line, but the last three fields are integers without decimals.
void lines_header(TextOut& t, float first) {
  t.fixed(first, 3, 10);
  t.integer(0, 10);
  t.integer(0, 10);
  t.integer(0, 6);
  t.end_line();
}

void separator(TextOut& t) { point_line(t, kSeparator, kSeparator, kSeparator, kSeparatorCode); }

// Callers validate their arguments before this call, so a refused export never touches an existing
// file.
template <typename Write>
int write_text(const std::string& name, Write write) {
  OutFile out;
  if (!out.open(name)) return kCannotOpen;
  TextOut t(out);
  write(t);
  return t.finish() ? kOk : kWriteError;
}

// The triangles of the tool at a point or swept from A to B, in the order
// cutting takes them: facets, then silhouette quads.
template <typename Emit>
void tool_triangles(const Tool& tool, const Point& a, const Point& b, bool swept, Emit emit) {
  const Point d = difference(b, a);
  std::vector<std::uint8_t> front(static_cast<std::size_t>(tool.nFacets()), 0);
  for (int f = 0; f < tool.nFacets(); ++f) {
    const Facet& facet = tool.facets()[f];
    // A facet facing the motion is carried to B and the others stay at A. A facet parallel to the
    // motion has a dot product of 0 and stays. With A equal to B no facet is in front, so no quads
    // follow.
    front[static_cast<std::size_t>(f)] = swept && dot(facet.normal, d) > 0.0f ? 1 : 0;
    const Point& at = front[static_cast<std::size_t>(f)] != 0 ? b : a;
    emit(sum(tool.points()[facet.v[0]], at), sum(tool.points()[facet.v[1]], at),
         sum(tool.points()[facet.v[2]], at));
  }
  if (!swept) return;
  for (int e = 0; e < tool.nEdges(); ++e) {
    const Edge& edge = tool.edges()[e];
    // Needs the flags of both neighbouring facets, hence the separate first loop. Only an edge
    // between a moved and an unmoved facet opens a gap, which its quad closes.
    if (front[static_cast<std::size_t>(edge.f1)] == front[static_cast<std::size_t>(edge.f2)]) continue;
    const Point& l = tool.points()[edge.lo];
    const Point& h = tool.points()[edge.hi];
    Point q[4] = {sum(l, a), sum(h, a), sum(h, b), sum(l, b)};
    // Sorted by y, the first and last points are opposite corners of the parallelogram, so the two
    // triangles below share the diagonal q[1] to q[2] and cover it without overlap. For l = (0,
    // 0), h = (1, 2) and a motion of (3, 1), the y values 0, 2, 3, 1 become 0, 1, 2, 3.
    exchange_sort(q, 4, [](const Point& p) -> const Point& { return p; });
    emit(q[0], q[1], q[2]);
    emit(q[1], q[2], q[3]);
  }
}

int facets_file(const Tool& tool, const std::string& name, const Point& a, const Point& b, bool swept) {
  if (tool.nFacets() == 0) return kNoMesh;
  return write_text(name, [&](TextOut& t) {
    t.text("3 0 * facets");
    t.end_line();
    tool_triangles(tool, a, b, swept, [&](const Point& p0, const Point& p1, const Point& p2) {
      t.text("4");
      t.end_line();
      // The first vertex is repeated to close the outline.
      for (const Point* p : {&p0, &p1, &p2, &p0}) {
        t.fixed(p->x, 3, 10);
        t.fixed(p->y, 3, 10);
        t.fixed(p->z, 3, 10);
        t.end_line();
      }
    });
    t.text("0");
    t.end_line();
  });
}

int lines_file(const Tool& tool, const std::string& name, const Point& a, const Point& b, bool swept) {
  if (tool.nFacets() == 0) return kNoMesh;
  return write_text(name, [&](TextOut& t) {
    lines_header(t, kToolLinesHeader);
    tool_triangles(tool, a, b, swept, [&](const Point& p0, const Point& p1, const Point& p2) {
      for (const Point* p : {&p0, &p1, &p2, &p0}) point_line(t, p->x, p->y, p->z, kMoveCode);
      separator(t);
    });
  });
}

}  // namespace

int write_grid_mesh(const ZMap& g, const std::string& name, float x1, float y1, float x2, float y2) {
  if (!g.has_cells()) return kNoGrid;
  Range r;
  if (!window_range(g, x1, y1, x2, y2, r)) return kBadArgument;
  return write_text(name, [&](TextOut& t) {
    t.text("1 0 * mesh");
    t.end_line();
    // Both ends of a range are included, so indices 0 to 2 give a count of 3.
    t.integer(r.ix1 - r.ix0 + 1);
    t.text(" ");
    t.integer(r.iy1 - r.iy0 + 1);
    t.end_line();
    for (int ix = r.ix0; ix <= r.ix1; ++ix)
      for (int iy = r.iy0; iy <= r.iy1; ++iy) {
        t.fixed(g.xnode(ix), 6);
        t.text(" ");
        t.fixed(g.ynode(iy), 6);
        t.text(" ");
        t.fixed(g.height(ix, iy), 6);
        t.end_line();
      }
    t.text("0");
    t.end_line();
  });
}

int write_grid_lines(const ZMap& g, const std::string& name, float x1, float y1, float x2, float y2) {
  if (!g.has_cells()) return kNoGrid;
  Range r;
  if (!window_range(g, x1, y1, x2, y2, r)) return kBadArgument;
  return write_text(name, [&](TextOut& t) {
    lines_header(t, kGridLinesHeader);
    for (int ix = r.ix0; ix <= r.ix1; ++ix) {
      for (int iy = r.iy0; iy <= r.iy1; ++iy) point_line(t, g.xnode(ix), g.ynode(iy), g.height(ix, iy), kMoveCode);
      separator(t);
    }
    // This second pass writes every node again, now along x. A range of 2 by 3 nodes gives 12 node
    // lines and 5 separators in all.
    for (int iy = r.iy0; iy <= r.iy1; ++iy) {
      for (int ix = r.ix0; ix <= r.ix1; ++ix) point_line(t, g.xnode(ix), g.ynode(iy), g.height(ix, iy), kMoveCode);
      separator(t);
    }
  });
}

// Both points are the zero default, so the facets appear at the tool's own coordinates.
int write_tool_facets(const Tool& tool, const std::string& name) { return facets_file(tool, name, {}, {}, false); }
int write_tool_facets(const Tool& tool, const std::string& name, const Point& v) {
  return facets_file(tool, name, {}, v, true);
}
int write_tool_facets(const Tool& tool, const std::string& name, const Point& a, const Point& b) {
  return facets_file(tool, name, a, b, true);
}
int write_tool_lines(const Tool& tool, const std::string& name, const Point& p) {
  return lines_file(tool, name, p, p, false);
}
int write_tool_lines(const Tool& tool, const std::string& name, const Point& a, const Point& b) {
  return lines_file(tool, name, a, b, true);
}

}  // namespace kvl::zmap
