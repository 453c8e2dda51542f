// View files (*.trn, zone file kind 101) and axis-system files (*.ref, kind
// 105): two 4x4 matrices as text, a view also three pairs of reals.
//
// Layout: a line "  0" when matrix A is the identity, else "  1"; four lines
// of four "%f" values, line i holding column i of A; four such lines for B;
// in a view file three lines of two values, the pairs. Lines end with CR LF.
#pragma once

namespace kvl::support {

struct ViewRecord {
  float a[16];
  float b[16];
  float pairs[6];
};

struct AxisRecord {
  float a[16];
  float b[16];
};

// On a path. Reads give 0, -21 when the file does not exist, -25 when it
// cannot be opened or a line lacks values (the record is then unchanged).
// Writes create the file anew and give 0 or -26.
int view_read_file(const char* path, ViewRecord* view);
int view_write_file(const char* path, const ViewRecord* view);
int axis_read_file(const char* path, AxisRecord* axis);
int axis_write_file(const char* path, const AxisRecord* axis);

// By name: the path of the zone file kind, then the same; a failure to form
// the path is returned as it is.
int view_read(const char* name, ViewRecord* view);
int view_write(const char* name, const ViewRecord* view);
int axis_read(const char* name, AxisRecord* axis);
int axis_write(const char* name, const AxisRecord* axis);

}  // namespace kvl::support
