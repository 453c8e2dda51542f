/*
 * Turns the text of a toolpath result into one SVG picture with a plan view, an elevation and a
 * legend. draw_toolpath reads the file and hands its bytes to toolpath_svg, which parses fixed
 * columns into points, takes their bounds, derives the scales and stacks the parts downwards. Both
 * views go through view_paths, which differs only in the coordinate it is given for the vertical
 * axis. Block markers break the lines and are left out of the bounds, but they are counted in the
 * legend.
 */
#include "testing/toolpath_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace kvl::testing {

namespace {

constexpr double kWidth = 800;      // picture width
constexpr double kMargin = 40;      // around the views
constexpr double kPlanHeight = 500; // the plan view at most this high
constexpr double kGap = 40;         // between the views, and above the legend
constexpr double kLine = 16;        // legend line height
constexpr double kMarker = 99990;   // coordinates from here on: a block marker
constexpr int kBlock = -1004;

struct Point {
  double x, y, z;
  int code;
};

// A number in fixed notation with `decimals` decimals, in the C locale.
std::string num(double v, int decimals = 1) {
  char buf[64];
  if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0.0;  // no "-0.0"
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

// Takes a number from fixed columns, or nothing if the line is too short. Leading blanks are
// skipped, but the number must reach the last column: "  99999.00" reads as 99999, while a blank
// field or one with trailing blanks is refused.
std::optional<double> field(std::string_view line, std::size_t from, std::size_t width) {
  if (line.size() < from + width) return std::nullopt;
  std::string_view f = line.substr(from, width);
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
  if (r.ec != std::errc() || r.ptr != f.data() + f.size()) return std::nullopt;
  return v;
}

// Enough for text between tags. Quotes pass unchanged, so the result doesn't suit an attribute
// value.
std::string escaped(std::string_view t) {
  std::string out;
  for (char c : t) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// The views point into s, which must outlive them. A last line without a newline is kept, and a
// final newline adds no empty line.
std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> out;
  while (!s.empty()) {
    const std::size_t nl = s.find('\n');
    std::string_view l = s.substr(0, nl);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    out.push_back(l);
    if (nl == std::string_view::npos) break;
    s.remove_prefix(nl + 1);
  }
  return out;
}

struct Style {
  const char* name;
  // The strings go into the path tag as they stand, so extra must bring its own leading blank.
  const char* stroke;
  const char* extra;
};

Style style_of(int code) {
  switch (code) {
    case -1001: return {"rapid", "#808080", " stroke-dasharray=\"4 3\""};
    case -1002: return {"plunge or ramp", "#ff8c00", ""};
    case -1003: return {"cut", "#1f5fd0", ""};
    default: return {"other", "#000000", ""};
  }
}

// The paths of one view: runs of moves of one code as polylines.
std::string view_paths(const std::vector<Point>& pts, double (*u)(const Point&), double (*v)(const Point&),
                       double u0, double v0, double uscale, double vscale, double left, double top) {
  std::string out;
  const auto px = [&](const Point& p) { return num(left + (u(p) - u0) * uscale); };
  // SVG y grows downwards, so v0 is the largest v and lands on top. With v0 = 150, vscale = 2 and
  // top = 56, v = 100 gives 156.
  const auto py = [&](const Point& p) { return num(top + (v0 - v(p)) * vscale); };
  const Point* prev = nullptr;
  int open_code = 0;
  std::string d;
  // Must run before open_code changes, because the pending path takes its style from it.
  const auto flush = [&] {
    if (d.empty()) return;
    const Style s = style_of(open_code);
    out += "<path d=\"" + d + "\" stroke=\"" + s.stroke + "\"" + s.extra + "/>\n";
    d.clear();
  };
  for (const Point& p : pts) {
    if (p.code == kBlock || p.x >= kMarker) {
      flush();
      // With no previous point, the next one only sets a start, so no line is drawn across the
      // marker.
      prev = nullptr;
      continue;
    }
    if (prev != nullptr) {
      // A move is drawn in the style of its end point's code. On a change of code the new path
      // starts again at the previous point, which keeps the line unbroken.
      if (d.empty() || p.code != open_code) {
        flush();
        open_code = p.code;
        d = "M" + px(*prev) + " " + py(*prev);
      }
      d += " L" + px(p) + " " + py(p);
    }
    prev = &p;
  }
  flush();
  return out;
}

}  // namespace

std::string toolpath_svg(std::string_view result, std::string_view title) {
  const std::vector<std::string_view> lines = split_lines(result);
  std::optional<double> header_value, header_count;
  if (!lines.empty()) header_value = field(lines[0], 0, 10), header_count = field(lines[0], 10, 10);
  std::vector<Point> pts;
  int unread = 0;
  // Starts at 1 because the first line is the header, with two fields of 10 rather than a point.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const auto x = field(lines[i], 0, 10), y = field(lines[i], 10, 10), z = field(lines[i], 20, 10),
               c = field(lines[i], 30, 6);
    if (!x || !y || !z || !c) {
      ++unread;
      continue;
    }
    pts.push_back({*x, *y, *z, static_cast<int>(*c)});
  }

  // These bounds stay in use when there are no points to draw, giving an empty picture of valid
  // size.
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1, zmin = 0, zmax = 1;
  bool any = false;
  for (const Point& p : pts) {
    if (p.code == kBlock || p.x >= kMarker) continue;
    if (!any) xmin = xmax = p.x, ymin = ymax = p.y, zmin = zmax = p.z, any = true;
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    zmin = std::min(zmin, p.z), zmax = std::max(zmax, p.z);
  }
  // A flat or single-point path has a range of 0; the floor of 1 keeps the divisions below finite.
  const double xr = std::max(xmax - xmin, 1.0), yr = std::max(ymax - ymin, 1.0), zr = std::max(zmax - zmin, 1.0);
  // One scale serves X and Y so that the plan isn't distorted. For 200 x 150 the width allows 720
  // / 200 = 3.6 and the height 500 / 150 = 3.33, so 3.33 is taken. The plan then starts at 56 and
  // the elevation at 56 + 500 + 40 + 16 = 612.
  const double scale = std::min((kWidth - 2 * kMargin) / xr, kPlanHeight / yr);
  const double zscale = std::min(scale, kPlanHeight / zr);  // the same scale unless too high
  const double plan_top = kMargin + kLine;
  const double elev_top = plan_top + yr * scale + kGap + kLine;
  const double legend_top = elev_top + zr * zscale + kGap;

  // The legend: the header, then the count of each code, the move codes in
  // their order first.
  std::map<int, int> counts;
  for (const Point& p : pts) ++counts[p.code];
  std::vector<std::string> legend;
  legend.push_back("header: " + (header_value ? num(*header_value, 2) : std::string("?")) + " " +
                   (header_count ? num(*header_count, 0) : std::string("?")));
  const auto count_line = [](int code, int n) {
    return std::to_string(code) + " " + (code == kBlock ? "block marker" : style_of(code).name) + ": " +
           std::to_string(n);
  };
  // These four are listed even with a count of 0; the loop after it adds just the codes outside
  // -1004 to -1001, so none appears twice.
  for (int code : {-1001, -1002, -1003, kBlock})
    legend.push_back(count_line(code, counts.count(code) != 0 ? counts[code] : 0));
  for (const auto& [code, n] : counts)
    if (code < kBlock || code > -1001) legend.push_back(count_line(code, n));
  if (unread > 0) legend.push_back("lines not read: " + std::to_string(unread));
  const double height = legend_top + kLine * static_cast<double>(legend.size()) + kMargin;

  std::string s;
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth, 0) + "\" height=\"" + num(height, 0) +
       "\" viewBox=\"0 0 " + num(kWidth, 0) + " " + num(height, 0) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  s += "<text x=\"" + num(kMargin, 0) + "\" y=\"" + num(kMargin / 2, 0) + "\" font-size=\"14\">" + escaped(title) +
       "</text>\n";
  s += "<text x=\"" + num(kMargin, 0) + "\" y=\"" + num(plan_top - 4, 0) + "\">plan (XY), X " + num(xmin, 3) + " to " +
       num(xmax, 3) + ", Y " + num(ymin, 3) + " to " + num(ymax, 3) + "</text>\n";
  s += "<g fill=\"none\" stroke-width=\"1\">\n";
  s += view_paths(pts, [](const Point& p) { return p.x; }, [](const Point& p) { return p.y; }, xmin, ymax, scale,
                  scale, kMargin, plan_top);
  s += "</g>\n";
  s += "<text x=\"" + num(kMargin, 0) + "\" y=\"" + num(elev_top - 4, 0) + "\">elevation (XZ), Z " + num(zmin, 3) +
       " to " + num(zmax, 3) + "</text>\n";
  s += "<g fill=\"none\" stroke-width=\"1\">\n";
  s += view_paths(pts, [](const Point& p) { return p.x; }, [](const Point& p) { return p.z; }, xmin, zmax, scale,
                  zscale, kMargin, elev_top);
  s += "</g>\n";
  // Entries need no escaping, being built from numbers and fixed words. Baselines start one line
  // height below legend_top, matching the height reserved above.
  for (std::size_t i = 0; i < legend.size(); ++i)
    s += "<text x=\"" + num(kMargin, 0) + "\" y=\"" + num(legend_top + kLine * static_cast<double>(i + 1), 0) + "\">" +
         legend[i] + "</text>\n";
  s += "</svg>\n";
  return s;
}

// On false, failure holds the reason; on success it is left unchanged. An empty result file still
// gives a picture, with "?" for both header values.
bool draw_toolpath(const std::string& result_path, const std::string& svg_path, std::string& failure) {
  std::ifstream in(result_path, std::ios::binary);
  if (!in) {
    failure = "cannot read " + result_path;
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::size_t slash = result_path.find_last_of('/');
  const std::string title = slash == std::string::npos ? result_path : result_path.substr(slash + 1);
  std::ofstream out(svg_path, std::ios::binary | std::ios::trunc);
  out << toolpath_svg(bytes.str(), title);
  // Flushing here brings out write errors while they can still be reported; a failed open also
  // ends up in this branch.
  if (!out.flush()) {
    failure = "cannot write " + svg_path;
    return false;
  }
  return true;
}

}  // namespace kvl::testing
