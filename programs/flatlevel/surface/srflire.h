// Reader of surface data files ("surface.dat"): surfaces and curves into
// typed pool blocks (srfblall.h) and the curve tables (curve_tables.h).
//
// The file is free-format text: each read is one list-directed read of the
// platform, starting at the next line; a line with too few values goes on
// to the next. An entity header holds n (a count), m (a second count), the
// type t and a value r. Curve bodies by type:
//   14  2 floats (angle range); 1 (radius); 3 (centre); four lines of 3:
//       rows 1 to 3 of the rotation and the translation (blocks 14 and 40)
//   27  2 floats (range); 3 (start); 3 (end)                   (block 27)
//   15  n curves, each with its own header                     (block 15)
//   2   n lines of x y; z = 0; reduced at 0.0001         (polyline table)
//   22  n lines of x y z; reduced at 0.001; becomes type 1 (polyline table)
//   1, 4, 6  n lines of 3 values                    (control-point table)
//   5   2 floats (range u0 u1), then n lines of 3       (control points)
//   9   n lines of x y z w; degree; rational flag; range; a skipped line;
//       knot count k; k knots one per line; a skipped line  (B-spline table)
// Table-curve bodies are read on the unit the caller passes (unit 15 in
// every use the library has); li15 reads unit 15.
//
// Surfaces (lisrfa): 13: an integer (word 9); an integer (word 10); 2 floats
// (range on curve 1); curve 1; 2 floats (range on curve 2); curve 2. 11: 2
// floats (words 5-6); three lines of 3: axis point, unit axis, reference
// point off the axis; the generating curve.
//
// Failures stop the run through fatal with the routine's name; a read that
// fails first shows its line as " line=[...]" (after an end of file the last
// line of the file). Counts are checked before anything is stored: at most
// 15000 polyline points ("Software error in subroutine litype2"), 441
// control points, 20000 B-spline control points, a composite of at least
// one component, a B-spline degree d with 0 <= d < n and a given knot count
// of 0 or n + d + 1. A value that is not a finite number is a read error. A
// pool curve whose block lies below the surface or composite that owns it
// stops the run: its relative reference would read as a table curve.
//
// Unnamed operations, by their plain names: read_curve (the composite
// dispatch), read_arc (the arc reader), read_int, read_two_ints, read_real,
// read_two_reals, read_three_reals (the one-, two- and three-value forms),
// read_doubles, skip_line, show_context, and the body readers
// read_polyline, reduce_polyline (reduce_points on arrays),
// read_control_points and read_bspline.
#pragma once

#include "platform/text.h"
#include "programs/flatlevel/surface/curve_tables.h"

namespace kvl::flatlevel::surface {

inline constexpr int kTableUnit = 15;
inline constexpr float kPolylineTolerance2D = 0.0001f;  // type 2
inline constexpr float kPolylineTolerance3D = 0.001f;   // type 22
inline constexpr int kReductionSpan = 20;  // a kept point at least every 20

// Reads an entity header; eof = 1 at the end of the file.
void litete(const int& unit, int& n, int& m, int& t, float& r, int& eof);
// Reads one curve (header and body): the block address for types 14, 15
// and 27, otherwise the negative of the header's type (-1 for type 22).
void licrba(const int& unit, int& result);
// Reads the body of a curve whose header was read (result as licrba's).
void licorb(const int& unit, const int& n, const int& m, const int& type, const float& value, int& result);
// Type 15 to liccmp, any other to licorb.
void read_curve(const int& unit, const int& n, const int& m, const int& type, const float& value, int& result);
// Reads n component curves into a new composite block.
void liccmp(const int& unit, const int& n, int& address);
// Reads an arc body into blocks 14 and 40; its range becomes the current
// range of surface_switches.
void read_arc(const int& unit, const int& n, const int& m, const int& type, int& address);
// Reads one surface body (type 11 or 13) into a new block; word 2 = value.
void lisrfa(const int& unit, const int& type, const float& value, int& address);

// Reads count integers / floats / doubles with one read.
void liints(const int& unit, int* values, const int& count);
void lirels(const int& unit, float* values, const int& count);
void read_doubles(const int& unit, double* values, const int& count);
void read_int(const int& unit, int& a);
void read_two_ints(const int& unit, int& a, int& b);
void read_real(const int& unit, float& a);
void read_two_reals(const int& unit, float& a, float& b);
void read_three_reals(const int& unit, float& a, float& b, float& c);
// Passes over one line.
void skip_line(const int& unit, const char* routine);

// Reads an entity header from unit 15: n = 0 and m = 0 become 1, type 1
// becomes 2 when m is not 1; eof = 1 at the end of the file. A read error
// closes the part model bases and ends the run through errprog.
void li15(int& n, int& m, int& t, float& r, int& eof);

// Body readers into a given set of tables.
// Polyline of type 2 (x y) or 22 (x y z), reduced.
void read_polyline(const int& unit, const int& n, const int& type, PolylineTable& table);
// Keeps the points that the chord tolerance needs (nothing when n <= 1).
void reduce_polyline(PolylineTable& table, float tolerance);
// The reduction on arrays: from point 0, the point before the first one
// whose chord from the last kept point passes a point between them by more
// than the tolerance, or spans more than 20, is kept; the last point is
// kept. Points marked in `forced` (null: none) are kept and restart the
// scan. Returns the count kept, moved to the front.
int reduce_points(float* x, float* y, float* z, int n, float tolerance, const char* forced);
// n lines of 3 values (types 1, 4, 6; type 5 reads its range first).
void read_control_points(const int& unit, const int& n, const int& type, ControlPointTable& table);
// B-spline body; exchange = 1 stores the first two numbers as y and x.
// With plain set the range and knots are not scaled.
void read_bspline(const int& unit, const int& n, const int& exchange, bool plain, BsplineTable& table);

inline constexpr int kContextLength = 80;  // a failed line is shown cut to this

// Steps back over the line of a failed read (status is the read's; after
// an end of file, the file's last line) and reads it again into `line`;
// false when that read fails.
bool read_back_line(int unit, int status, platform::FText line);
// The same line shown as " line=[...]".
void show_context(int unit, int status);

}  // namespace kvl::flatlevel::surface
