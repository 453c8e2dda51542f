#include "support/frames/viewfile.h"

#include <charconv>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/status.h"
#include "support/frames/matrix.h"
#include "support/core/scan.h"
#include "support/frames/zonekinds.h"

namespace kvl::support {
namespace {

// Lines are read in pieces of at most 128 characters.
constexpr int kLineBuffer = 129;
// The path buffer of the by-name forms.
constexpr int kPathBuffer = 128;

// "%f" of a float, as the C run-time formats it.
void append_fixed(std::string& out, float value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 6);
  out.append(buf, r.ptr);
}

void append_columns(std::string& out, const float* m) {
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      out += "  ";
      append_fixed(out, m[4 * row + column]);
    }
    out += "\r\n";
  }
}

// Writes the flag line, both matrices and `pairs` (when given).
int write_matrices(const char* path, const float* a, const float* b, const float* pairs) {
  float identity[16];
  mat_identity(identity);
  std::string text = mat_equal(a, identity) ? "  0\r\n" : "  1\r\n";
  append_columns(text, a);
  append_columns(text, b);
  if (pairs != nullptr) {
    for (int k = 0; k < 3; ++k) {
      text += "  ";
      append_fixed(text, pairs[2 * k]);
      text += "  ";
      append_fixed(text, pairs[2 * k + 1]);
      text += "\r\n";
    }
  }
  platform::Stream out;
  if (path == nullptr || !out.open(path, platform::OpenMode::write_truncate)) return platform::kWriteShort;
  const bool written = out.write_all(text);
  const bool closed = out.close();
  return written && closed ? platform::kOk : platform::kWriteShort;
}

// Reads the flag line, both matrices and, when `pairs` is given, the pairs;
// the outputs are written only when everything was read.
int read_matrices(const char* path, float* a, float* b, float* pairs) {
  if (path == nullptr || !platform::file_exists(path)) return platform::kCannotOpen;
  platform::Stream in;
  if (!in.open(path, platform::OpenMode::read)) return platform::kReadShort;
  std::string line;
  float ma[16], mb[16], mp[6];
  bool ok = read_line_piece(in, line, kLineBuffer);  // the flag line is not used
  for (float* m : {ma, mb}) {
    for (int column = 0; ok && column < 4; ++column) {
      float v[4];
      ok = read_line_piece(in, line, kLineBuffer) && scan_floats(line, v, 4) == 4;
      for (int row = 0; ok && row < 4; ++row) m[4 * row + column] = v[row];
    }
  }
  for (int k = 0; ok && pairs != nullptr && k < 3; ++k)
    ok = read_line_piece(in, line, kLineBuffer) && scan_floats(line, mp + 2 * k, 2) == 2;
  in.close();
  if (!ok) return platform::kReadShort;
  std::memcpy(a, ma, sizeof ma);
  std::memcpy(b, mb, sizeof mb);
  if (pairs != nullptr) std::memcpy(pairs, mp, sizeof mp);
  return platform::kOk;
}

// Runs the path form on the path of the zone file kind for `name`; a
// failure to form the path is returned as it is.
template <typename Record>
int on_kind_path(int kind, const char* name, Record* record, int (*on_path)(const char*, Record*)) {
  char path[kPathBuffer];
  const int status = zone_file_name(path, kind, name, kPathBuffer);
  return status != 0 ? status : on_path(path, record);
}

}  // namespace

int view_read_file(const char* path, ViewRecord* view) {
  return read_matrices(path, view->a, view->b, view->pairs);
}
int view_write_file(const char* path, const ViewRecord* view) {
  return write_matrices(path, view->a, view->b, view->pairs);
}
int axis_read_file(const char* path, AxisRecord* axis) {
  return read_matrices(path, axis->a, axis->b, nullptr);
}
int axis_write_file(const char* path, const AxisRecord* axis) {
  return write_matrices(path, axis->a, axis->b, nullptr);
}

int view_read(const char* name, ViewRecord* view) {
  return on_kind_path(kKindView, name, view, view_read_file);
}
int view_write(const char* name, const ViewRecord* view) {
  return on_kind_path(kKindView, name, view, view_write_file);
}
int axis_read(const char* name, AxisRecord* axis) {
  return on_kind_path(kKindAxisSystem, name, axis, axis_read_file);
}
int axis_write(const char* name, const AxisRecord* axis) {
  return on_kind_path(kKindAxisSystem, name, axis, axis_write_file);
}

}  // namespace kvl::support
