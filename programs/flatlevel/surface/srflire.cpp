/*
 * Reads curves and surfaces from list-directed text into pool blocks and global curve tables. A
 * header read by litete selects the reader; arcs, segments and composites become blocks and return
 * a positive address, while polylines, control points and B-splines fill a table and return a
 * negative code. Surfaces and composites allocate their own block first and then read their
 * curves, because they refer to them by the distance from owner to curve. Composites may contain
 * composites, since liccmp goes back through licrba. Most read errors and bad counts show the
 * record or a message and then stop the program.
 */
#include "programs/flatlevel/surface/srflire.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "machining/partmodel/basefiles.h"
#include "machining/trace/errtrace.h"
#include "platform/console.h"
#include "platform/list_directed.h"
#include "platform/shutdown.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/srfblall.h"
#include "programs/flatlevel/surface/srfeval.h"
#include "programs/flatlevel/surface/stops.h"
#include "programs/flatlevel/surface/version.h"

namespace kvl::flatlevel::surface {

// Holds one table for each kind of table curve. Reading another curve of that kind overwrites it,
// even when an earlier surface or composite still refers to it by its negative code.
CurveTables curve_tables;
SurfaceSwitches surface_switches;

namespace {

using platform::kConsoleUnit;
using platform::kEndOfFile;
using platform::kOk;

ModuleVersion g_version("@(#) srflire 3.2 surface file reader");

constexpr float kFirstKnotFloor = -1.0e8f;  // the first knot is raised to at least this
constexpr int kFrameWords = 12;

const platform::Format kContextLine("(' line=[',A,']')");

bool finite(float v) { return std::isfinite(v); }
bool finite(double v) { return std::isfinite(v); }

// One list-directed read of count values; a value that is not a finite
// number counts as a read error.
template <typename T>
int read_values(int unit, T* values, int count) {
  // The values are already stored when a non-finite one is found, so the array must not be used
  // after a failure status.
  const int st = platform::read_list(unit, std::span<T>(values, static_cast<std::size_t>(count)));
  if (st != kOk) return st;
  if constexpr (!std::is_same_v<T, int>) {
    for (int k = 0; k < count; ++k)
      if (!finite(values[k])) return platform::kBadSyntax;
  }
  return kOk;
}

template <typename T>
void read_or_stop(int unit, T* values, int count, const char* routine, const char* message) {
  // A negative count would turn into a huge size when converted for the span. Here it becomes an
  // empty read instead.
  if (count < 0) count = 0;
  if (const int st = read_values(unit, values, count); st != kOk) {
    // The record is shown first, because stop_fatal does not come back.
    show_context(unit, st);
    stop_fatal(routine, message, {count});
  }
}

// One list-directed record as the platform writes it, for the lines that
// go to standard error as well.
template <typename... A>
std::string list_line(const A&... values) {
  const std::array<platform::OutItem, sizeof...(A)> items{platform::as_out_item(values)...};
  platform::LineBuffer line;
  platform::list_write(items, line);
  return std::string(line.view()) + "\n";
}

[[noreturn]] void polyline_overflow(int n) {
  const std::string text = list_line("Software error in subroutine litype2") + list_line(n, " : >", kPolylineMax);
  platform::console_out(text);
  platform::console_err(text);
  machining::ferbases();
  platform::exit_process(machining::kStopExitCode);
}

// Zero passes. Readers that need at least one item, such as read_bspline and liccmp, test for that
// themselves.
void check_count(int n, int max, const char* routine) {
  if (n < 0) stop_fatal(routine, "Invalid count: %", {n});
  if (n > max) stop_fatal(routine, "Count % beyond the table of %", {n, max});
}

// The reference of a pool curve from the block that owns it.
float owned_reference(int curve, int owner, const char* routine) {
  // References are stored as positive distances, which leaves negative values free for table
  // curves. An owner at 100 with a curve at 142 stores 42. This holds only if the owner was
  // allocated before the curve.
  if (curve <= owner) stop_fatal(routine, "Curve @% lies before its owner @%", {curve, owner});
  return static_cast<float>(curve - owner);
}

void read_segment(int unit, int& address) {
  alltyp(kSegment, address);
  float v[8];
  read_two_reals(unit, v[0], v[1]);
  lirels(unit, v + 2, 3);
  lirels(unit, v + 5, 3);
  // Words 2 and 3 receive the range, 4 to 6 the start point and 7 to 9 the end point.
  for (int k = 0; k < 8; ++k) set_block_word(address, 2 + k, v[k], "licorb");
}

// The block must already exist when the curves are read, so that both lie after it. The statements
// follow the order of the file, and the block is filled only after everything has been read.
void read_ruled(int unit, int a) {
  int first = 0, second = 0;
  read_int(unit, first);
  read_int(unit, second);
  float r1[2], r2[2];
  int c1 = 0, c2 = 0;
  read_two_reals(unit, r1[0], r1[1]);
  licrba(unit, c1);
  read_two_reals(unit, r2[0], r2[1]);
  licrba(unit, c2);
  set_block_word(a, 3, r1[0]);
  set_block_word(a, 4, r1[1]);
  set_block_word(a, 5, r2[0]);
  set_block_word(a, 6, r2[1]);
  // A negative word is the table code itself, a positive one the distance to the curve's block.
  set_block_word(a, 7, c1 < 0 ? static_cast<float>(c1) : owned_reference(c1, a, "lisrfa"));
  set_block_word(a, 8, c2 < 0 ? static_cast<float>(c2) : owned_reference(c2, a, "lisrfa"));
  set_block_word(a, 9, static_cast<float>(first));
  set_block_word(a, 10, static_cast<float>(second));
}

void read_revolution(int unit, int a) {
  float kept[2];
  read_two_reals(unit, kept[0], kept[1]);
  float axis_point[3], axis[3], reference[3];
  lirels(unit, axis_point, 3);
  lirels(unit, axis, 3);
  lirels(unit, reference, 3);
  float to_axis[kFrameWords], from_axis[kFrameWords];
  // A reference point on the axis gives no direction for the frame's x axis, so no frame can be
  // built and the surface is refused before its curve is read.
  if (!axis_frames(axis_point, axis, reference, to_axis, from_axis))
    stop_fatal("lisrfa", "Reference point on the axis of surface @%", {a});
  int c = 0;
  licrba(unit, c);
  float t0 = 0.0f, t1 = 1.0f;
  if (c > 0) {
    set_block_word(a, 41, owned_reference(c, a, "lisrfa"));
    const int type = btbtyp(c);
    set_block_word(a, 40, static_cast<float>(type));
    // Arcs, segments and composites all keep their range in words 2 and 3, so the type does not
    // matter here.
    t0 = block_word(c, 2);
    t1 = block_word(c, 3);
    if (type == kArc) {
      // Goes beyond the block: the start of the arc is also left in the global switches.
      surface_switches.arc_range = 1;
      surface_switches.arc_start = t0;
    }
  } else {
    // The word stays relative to the surface for table curves too: c = -5 at a = 100 stores -105,
    // and adding a gives -5 again. Word 40 holds the code directly.
    set_block_word(a, 41, static_cast<float>(std::int64_t{c} - a));
    set_block_word(a, 40, static_cast<float>(c));
    // Type 5 brings its range in the control-point table, which licrba has just filled. Other
    // table curves keep 0 to 1.
    if (c == -5) {
      t0 = curve_tables.control.u0;
      t1 = curve_tables.control.u1;
    }
  }
  set_block_word(a, 3, t0);
  set_block_word(a, 4, t1);
  set_block_word(a, 5, kept[0]);
  set_block_word(a, 6, kept[1]);
  for (int k = 0; k < 3; ++k) {
    set_block_word(a, 7 + k, axis_point[k]);
    set_block_word(a, 10 + k, axis[k]);
    set_block_word(a, 13 + k, reference[k]);
  }
  for (int k = 0; k < kFrameWords; ++k) {
    set_block_word(a, 16 + k, to_axis[k]);
    set_block_word(a, 28 + k, from_axis[k]);
  }
}

// Knot vector of a B-spline once its body is read: the span scale, the
// given knots made non-decreasing or the generated ones, the range's end
// kept within the knots, and the clamping of both ends.
void settle_knots(BsplineTable& t, int given, bool plain) {
  float f = 1.0f;
  if (!plain) {
    // Short ranges are stretched: a span of 1 is multiplied by 100, one of 50 by 10, and one of
    // 100 stays. The second test has to come last to override the first.
    const float span = t.u1 - t.u0;
    if (span < 100.0f) f = 10.0f;
    if (span < 10.0f) f = 100.0f;
  }
  t.u0 *= f;
  t.u1 *= f;
  const int n = t.n;
  const int d = t.degree;
  const int k = n + d + 1;
  // A vector starting -3, -2, -1, 0 as read is kept unclamped.
  const bool marked = given >= 4 && t.knots[0] == -3.0f && t.knots[1] == -2.0f && t.knots[2] == -1.0f &&
                      t.knots[3] == 0.0f;
  // The marked start was recognised above on the values as read. After this loop -3 could have
  // become -30 or -300. A knot below its predecessor is raised to it, so 0, 2, 1 becomes 0, 2, 2.
  if (given > 0) {
    float previous = kFirstKnotFloor;
    for (int i = 0; i < k; ++i) {
      float v = t.knots[i] * f;
      if (v < previous) v = previous;
      t.knots[i] = v;
      previous = v;
    }
  } else {
    for (int i = 0; i <= d; ++i) t.knots[i] = t.u0;
    // The divisor is at least 1, because read_bspline refuses a degree that is not below n. With n
    // = 4, degree 2 and a range of 0 to 600 the step is 300 and the knots are 0, 0, 0, 300, 600,
    // 600, 600.
    const float step = (t.u1 - t.u0) / static_cast<float>(n - d);
    for (int i = d + 1; i < n; ++i) t.knots[i] = t.knots[i - 1] + step;
    for (int i = n; i < k; ++i) t.knots[i] = t.u1;
    // A reversed range would make them decrease: they never do.
    for (int i = 1; i < k; ++i) t.knots[i] = std::max(t.knots[i], t.knots[i - 1]);
  }
  t.knot_count = k;
  if (t.u1 > t.knots[k - 1]) t.u1 = t.knots[k - 1];
  if (!marked && surface_switches.no_clamp == 0) {
    // Repeats the end knots so that the curve starts and ends at its outer control points. For
    // degree 2 the knots 0, 100, ..., 600 become 200, 200, 200, 300, 400, 400, 400. A vector that
    // is already clamped does not change.
    for (int i = 0; i < d; ++i) t.knots[i] = t.knots[d];
    for (int i = k - d; i < k; ++i) t.knots[i] = t.knots[k - d - 1];
  }
  // The values read were finite, but multiplying by 10 or 100 can still overflow a float.
  if (!finite(t.u0) || !finite(t.u1)) stop_fatal("read_bspline", "Range of the B-spline beyond the floats");
  for (int i = 0; i < k; ++i)
    if (!finite(t.knots[i])) stop_fatal("read_bspline", "Knot % beyond the floats", {i + 1});
}

}  // namespace

// Steps back and reads the last record again, which leaves the unit behind that record. If it
// cannot be read, the result is false and line is not touched.
bool read_back_line(int unit, int status, platform::FText line) {
  // After an end of file a first step back only leaves the end.
  if (status == kEndOfFile) (void)platform::unit_backspace(unit);
  (void)platform::unit_backspace(unit);
  std::string_view record;
  if (platform::read_record(unit, record) != kOk) return false;
  platform::copy(line, record);
  return true;
}

// Prints nothing when the record cannot be read back, so the stop message that follows may stand
// alone.
void show_context(int unit, int status) {
  char line[kContextLength];
  if (read_back_line(unit, status, platform::FText(line)))
    (void)platform::write_formatted(kConsoleUnit, kContextLine, platform::CFText(line).trimmed());
}

void liints(const int& unit, int* values, const int& count) {
  read_or_stop(unit, values, count, "liints", "erreur de lecture de % entiers");
}

void lirels(const int& unit, float* values, const int& count) {
  read_or_stop(unit, values, count, "lirels", "erreur de lecture de % reels");
}

// Reports under the name lirels, so a message with that name can also come from a read of control
// points.
void read_doubles(const int& unit, double* values, const int& count) {
  read_or_stop(unit, values, count, "lirels", "erreur de lecture de % reels");
}

void read_int(const int& unit, int& a) { liints(unit, &a, 1); }

void read_two_ints(const int& unit, int& a, int& b) {
  // Starts from the caller's values, so an item that the read leaves unset keeps what it had.
  int v[2] = {a, b};
  liints(unit, v, 2);
  a = v[0];
  b = v[1];
}

void read_real(const int& unit, float& a) { lirels(unit, &a, 1); }

void read_two_reals(const int& unit, float& a, float& b) {
  float v[2] = {a, b};
  lirels(unit, v, 2);
  a = v[0];
  b = v[1];
}

void read_three_reals(const int& unit, float& a, float& b, float& c) {
  float v[3] = {a, b, c};
  lirels(unit, v, 3);
  a = v[0];
  b = v[1];
  c = v[2];
}

void skip_line(const int& unit, const char* routine) {
  std::string_view record;
  if (const int st = platform::read_record(unit, record); st != kOk) {
    show_context(unit, st);
    stop_fatal(routine, "Unexpected EOF unit %", {unit});
  }
}

// At the end of the file only eof is set and the other arguments keep their values. The caller
// decides whether that is an error, as licrba does. A value that is not finite is treated as bad
// syntax.
void litete(const int& unit, int& n, int& m, int& t, float& r, int& eof) {
  g_version.check();
  int vn = 0, vm = 0, vt = 0;
  float vr = 0.0f;
  const int st = platform::read_list(unit, vn, vm, vt, vr);
  if (st == kEndOfFile) {
    eof = 1;
    return;
  }
  if (st != kOk || !finite(vr)) {
    show_context(unit, st == kOk ? platform::kBadSyntax : st);
    stop_fatal("litete", "Erreur de lecture", {0});
  }
  n = vn;
  m = vm;
  t = vt;
  r = vr;
  eof = 0;
}

// A curve is required at this point, so the end of the file is fatal. A positive result is a block
// address and a negative one a table code.
void licrba(const int& unit, int& result) {
  int n = 0, m = 0, t = 0, eof = 0;
  float r = 0.0f;
  litete(unit, n, m, t, r, eof);
  if (eof == 1) {
    show_context(unit, kEndOfFile);
    stop_fatal("licrba", "Unexpected EOF unit %", {unit});
  }
  read_curve(unit, n, m, t, r, result);
}

void read_curve(const int& unit, const int& n, const int& m, const int& type, const float& value, int& result) {
  if (type == kComposite)
    liccmp(unit, n, result);
  else
    licorb(unit, n, m, type, value, result);
}

void licorb(const int& unit, const int& n, const int& m, const int& type, const float& value, int& result) {
  g_version.check();
  switch (type) {
    case kArc: read_arc(unit, n, m, type, result); return;
    case kSegment: read_segment(unit, result); return;
    case kComposite: liccmp(unit, n, result); return;
    case 2:
    case 22:
      read_polyline(unit, n, type, curve_tables.polyline);
      // The code is not simply the negated type here: 22 returns -1 and 2 returns -2.
      result = type == 22 ? -1 : -2;
      return;
    case 1:
    case 4:
    case 5:
    case 6:
      read_control_points(unit, n, type, curve_tables.control);
      result = -type;
      return;
    case 9:
      read_bspline(unit, n, 0, surface_switches.plain_curve != 0, curve_tables.bspline);
      result = -9;
      return;
    default: stop_fatal("licorb", "Type de courbe % inconnu", {type});
  }
  (void)value;
}

// Word 4 holds the number of curves, and from word 5 on there are three words per curve:
// reference, type and the running end of its range. The block is allocated before the first curve
// is read, as owned_reference requires.
void liccmp(const int& unit, const int& n, int& address) {
  if (n < 1) stop_fatal("liccmp", "Composite of % curves", {n});
  const int size = composite_size(n);
  const int a = srfrtab.allocate(size);
  if (a == 0) stop_fatal("liccmp", "Not enough memory (% needed) for % curves", {size, n});
  set_block_word(a, 1, static_cast<float>(kComposite), "liccmp");
  set_block_word(a, 4, static_cast<float>(n), "liccmp");
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    int c = 0;
    licrba(unit, c);
    const int at = 5 + 3 * k;
    // A table curve counts as length 1 whatever its own range. A segment from 0 to 1 followed by a
    // type 6 curve gives the ends 1 and 2, with -6 and 6 in the first two words of the second
    // entry.
    if (c < 0) {
      set_block_word(a, at, static_cast<float>(c), "liccmp");
      set_block_word(a, at + 1, static_cast<float>(-c), "liccmp");
      set_block_word(a, at + 2, sum + 1.0f, "liccmp");
      sum += 1.0f;
    } else {
      const float span = block_word(c, 3, "liccmp") - block_word(c, 2, "liccmp");
      set_block_word(a, at, owned_reference(c, a, "liccmp"), "liccmp");
      set_block_word(a, at + 1, static_cast<float>(btbtyp(c)), "liccmp");
      set_block_word(a, at + 2, sum + span, "liccmp");
      sum += span;
    }
  }
  set_block_word(a, 2, 0.0f, "liccmp");
  // The end of the whole range is the sum of the spans, so it can only be written after the last
  // curve.
  set_block_word(a, 3, sum, "liccmp");
  address = a;
}

void read_arc(const int& unit, const int& n, const int& m, const int& type, int& address) {
  (void)n;
  (void)m;
  (void)type;
  int a = 0;
  alltyp(kArc, a);
  float range[2], radius = 0.0f, centre[3], rows[3][3], translation[3];
  read_two_reals(unit, range[0], range[1]);
  read_real(unit, radius);
  lirels(unit, centre, 3);
  for (auto& row : rows) lirels(unit, row, 3);
  lirels(unit, translation, 3);
  set_block_word(a, 2, range[0], "read_arc");
  set_block_word(a, 3, range[1], "read_arc");
  set_block_word(a, 4, radius, "read_arc");
  for (int k = 0; k < 3; ++k) set_block_word(a, 5 + k, centre[k], "read_arc");
  int f = 0;
  // The frame gets a block of its own, and the arc keeps the distance to it in word 8.
  alltyp(kFrame, f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) set_block_word(f, 2 + i + 3 * j, rows[i][j], "read_arc");
  for (int k = 0; k < 3; ++k) set_block_word(f, 11 + k, translation[k], "read_arc");
  set_block_word(a, 8, static_cast<float>(f - a), "read_arc");
  // The range of the latest arc also goes to the global switches, and the next arc replaces it.
  surface_switches.range_u0 = range[0];
  surface_switches.range_u1 = range[1];
  address = a;
}

void lisrfa(const int& unit, const int& type, const float& value, int& address) {
  g_version.check();
  // Checked before alltyp, so that an unknown type does not allocate a block.
  if (type != kRevolution && type != kRuled) stop_fatal("lisrfa", "Surface type % unknown", {type});
  int a = 0;
  alltyp(type, a);
  if (type == kRuled)
    read_ruled(unit, a);
  else
    read_revolution(unit, a);
  set_block_word(a, 2, value, "lisrfa");
  address = a;
}

void li15(int& n, int& m, int& t, float& r, int& eof) {
  int vn = 0, vm = 0, vt = 0;
  float vr = 0.0f;
  const int st = platform::read_list(kTableUnit, vn, vm, vt, vr);
  if (st == kEndOfFile) {
    eof = 1;
    return;
  }
  if (st != kOk || !finite(vr)) {
    machining::ferbases();
    platform::console_out("   Software error in subroutine li15 \n");
    platform::console_out("   while reading the surface data file\n");
    machining::errmsg(platform::ftext(" Software error in subroutine li15 "));
    machining::errprog(0, platform::ftext(" "));
  }
  // Missing counts written as 0 become 1, and type 1 turns into 2 when m is not 1. The test uses
  // the corrected m, so a header of 0, 0, 1 gives 1, 1, 1, while 0, 3, 1 gives 1, 3, 2.
  n = vn == 0 ? 1 : vn;
  m = vm == 0 ? 1 : vm;
  t = vt == 1 && m != 1 ? 2 : vt;
  r = vr;
  eof = 0;
}

void read_polyline(const int& unit, const int& n, const int& type, PolylineTable& table) {
  // Too many points are reported by their own message on both streams. After this line check_count
  // can only catch a negative count.
  if (n > kPolylineMax) polyline_overflow(n);
  check_count(n, kPolylineMax, "read_polyline");
  for (int i = 0; i < n; ++i) {
    if (type == 2) {
      read_two_reals(unit, table.x[i], table.y[i]);
      table.z[i] = 0.0f;
    } else {
      read_three_reals(unit, table.x[i], table.y[i], table.z[i]);
    }
  }
  table.n = n;
  reduce_polyline(table, type == 2 ? kPolylineTolerance2D : kPolylineTolerance3D);
}

// Thins a polyline in place. From the kept point a, the end e moves forward until a point between
// them is more than tolerance away from the line a to e, or the span gets too long; then e - 1 is
// kept and becomes the new a. For (0,0), (1,0), (2,0), (2,1) the point (1,0) is 0.447 off the line
// to (2,1), so (2,0) is kept. Returns the new count; entries beyond it are leftovers.
int reduce_points(float* x, float* y, float* z, int n, float tolerance, const char* forced) {
  if (n <= 1) return n;
  auto point = [&](int i, float* p) {
    p[0] = x[i];
    p[1] = y[i];
    p[2] = z[i];
  };
  int kept = 1;  // point 0 stays where it is
  auto keep = [&](int i) {  // lands at or below i: the points still to be scanned lie above
    x[kept] = x[i];
    y[kept] = y[i];
    z[kept] = z[i];
    ++kept;
  };
  int a = 0;
  float pa[3], pe[3], pm[3];
  point(a, pa);
  for (int e = a + 1; e < n;) {
    bool cut = e - a > kReductionSpan;
    if (!cut && e >= a + 2) {
      point(e, pe);
      // Each new e tests all the points in between again, and kReductionSpan limits how many that
      // can be.
      for (int m = a + 1; m < e && !cut; ++m) {
        point(m, pm);
        cut = segment_distance(pm, pa, pe) > tolerance;
      }
    }
    if (cut) {
      a = e - 1;
      point(a, pa);
      keep(a);
      e = a + 1;
    } else if (e == n - 1) {
      break;
    } else if (forced != nullptr && forced[e] != 0) {  // a break: kept, the scan restarts there
      keep(e);
      a = e;
      point(a, pa);
      e = a + 1;
    } else {
      ++e;
    }
  }
  keep(n - 1);
  return kept;
}

void reduce_polyline(PolylineTable& table, float tolerance) {
  table.n = reduce_points(table.x, table.y, table.z, table.n, tolerance, nullptr);
}

void read_control_points(const int& unit, const int& n, const int& type, ControlPointTable& table) {
  check_count(n, kControlMax, "read_control_points");
  // Only type 5 has a range ahead of its points. For other types u0 and u1 keep the values of an
  // earlier read.
  if (type == 5) read_two_reals(unit, table.u0, table.u1);
  for (int i = 0; i < n; ++i) read_doubles(unit, table.p[i], 3);
  table.n = n;
}

// Expects the control points with weights, degree, rational flag, range, a skipped record, the
// knot count, the knots and another skipped record. With exchange equal to 1, x and y change
// places.
void read_bspline(const int& unit, const int& n, const int& exchange, bool plain, BsplineTable& t) {
  check_count(n, kBsplineMax, "read_bspline");
  if (n < 1) stop_fatal("read_bspline", "Invalid count: %", {n});
  for (int i = 0; i < n; ++i) {
    float v[4];
    lirels(unit, v, 4);
    t.x[i] = exchange == 1 ? v[1] : v[0];
    t.y[i] = exchange == 1 ? v[0] : v[1];
    t.z[i] = v[2];
    t.w[i] = v[3];
  }
  int degree = 0, rational = 0, given = 0;
  read_int(unit, degree);
  if (degree < 0 || degree >= n) stop_fatal("read_bspline", "Degree % not below the % control points", {degree, n});
  read_int(unit, rational);
  // Weights from the file count only for a rational curve. Otherwise they are replaced by 1, so
  // bad values there do no harm.
  if (rational != 1) {
    for (int i = 0; i < n; ++i) t.w[i] = 1.0f;
  } else {
    for (int i = 0; i < n; ++i)
      if (!(t.w[i] > 0.0f)) stop_fatal("read_bspline", "Weight of control point % not positive", {i + 1});
  }
  float u0 = 0.0f, u1 = 0.0f;
  read_two_reals(unit, u0, u1);
  skip_line(unit, "read_bspline");
  read_int(unit, given);
  const int k = n + degree + 1;
  // A count of 0 is allowed and makes settle_knots generate the vector. Any other count must be n
  // + degree + 1, for example 7 for 4 points of degree 2.
  if (given != 0 && given != k) stop_fatal("read_bspline", "Knot count % differs from %", {given, k});
  for (int i = 0; i < given; ++i) read_real(unit, t.knots[i]);
  skip_line(unit, "read_bspline");
  // settle_knots works from these fields, so they have to be set before the call.
  t.n = n;
  t.degree = degree;
  t.rational = rational;
  t.u0 = u0;
  t.u1 = u1;
  settle_knots(t, given, plain);
}

}  // namespace kvl::flatlevel::surface
