/*
 * Turns a tool number into file names and reads the extents, the frame and the boundary polygon
 * from those files. The full name from tool_file is used to open a file, while the short one goes
 * into the extents and frame failure messages. The load functions hand back an Outcome, which
 * multvu, load_tool_frame and read_boundary pass to settle. Extents and frame take their scale
 * from the same unit_factor, so they stay in one unit.
 */
#include "programs/flatlevel/toolfiles.h"

#include <cmath>
#include <string_view>

#include "machining/trace/fileunits.h"
#include "machining/trace/liunite.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/reader.h"
#include "support/environment/dirfuns.h"
#include "support/frames/reperes.h"

namespace kvl::flatlevel {

namespace {

using workfiles::Outcome;

constexpr int kOpenOld = 1;  // ouvsq: an existing file from its start
// Nine header lines make this 10, so a bad x line is reported as record 10 and a bad y line as
// record 11.
constexpr int kFirstExtentLine = kMulHeaderLines + 1;

std::string not_found(int tool, const char* extension) { return tool_file_short(tool, extension) + ": not found"; }

float unit_factor() {
  float s = 1.0f;
  machining::facunit(s);
  return s;
}

// Reads the two extent lines after the header of the open .mul file.
Outcome read_extents(int unit, std::string_view file, float scale, Extents& e) {
  // The header records are read only to move past them; a file that ends early fails with the
  // number of the first record it lacks.
  for (int line = 1; line <= kMulHeaderLines; ++line) {
    std::string_view record;
    if (platform::read_record(unit, record) != platform::kOk) return Outcome::fail(workfiles::cannot_be_read(file, line));
  }
  float values[4] = {};
  // Pass 0 fills values[0] and values[1] with the x limits, pass 1 fills values[2] and values[3]
  // with the y limits.
  for (int k = 0; k < 2; ++k) {
    float& lo = values[2 * k];
    float& hi = values[2 * k + 1];
    if (platform::read_list(unit, lo, hi) != platform::kOk || !std::isfinite(lo) || !std::isfinite(hi))
      return Outcome::fail(workfiles::cannot_be_read(file, kFirstExtentLine + k));
  }
  // Assigned only once both lines have passed, so a failure leaves the caller's extents as they
  // were.
  e = {values[0] * scale, values[1] * scale, values[2] * scale, values[3] * scale};
  return Outcome::ok();
}

}  // namespace

std::string tool_file(int tool, const char* extension) {
  char name[machining::kNameWork];
  machining::nomoutil(tool, platform::FText(name), platform::ftext(extension));
  return std::string(platform::FText(name).trimmed());
}

std::string tool_file_short(int tool, const char* extension) { return support::tool_file_name(tool, extension); }

Outcome load_extents(const std::string& name, std::string_view file, float scale, Extents& extents) {
  const int unit = machining::iulibre();
  // Starts as a failure, so having no free unit or an empty name ends in "not found" without an
  // open being tried.
  int error = 1;
  if (unit > 0 && !name.empty()) machining::ouvsq(unit, platform::ftext(name), kOpenOld, error);
  if (error != 0) return Outcome::fail(std::string(file) + ": not found");
  const Outcome o = read_extents(unit, file, scale, extents);
  (void)platform::unit_close(unit);
  return o;
}

void multvu(const int& tool, float& xmin, float& xmax, float& ymin, float& ymax) {
  Extents e;
  workfiles::settle(load_extents(tool_file(tool, ".mul"), tool_file_short(tool, ".mul"), unit_factor(), e));
  xmin = e.xmin, xmax = e.xmax, ymin = e.ymin, ymax = e.ymax;
}

Outcome load_frame(int tool) {
  const std::string name = tool_file(tool, ".mul");
  // Existence is tested before the frame is selected, which keeps a missing file and an unreadable
  // frame apart in the messages.
  int found = 0;
  if (!name.empty()) machining::existf(platform::ftext(name), found);
  if (found != 1) return Outcome::fail(not_found(tool, ".mul"));
  int slot = support::kSlotCalcul;
  int status = 0;
  support::frame_select(slot, unit_factor(), platform::ftext(name), status);
  if (status != 0) return Outcome::fail(tool_file_short(tool, ".mul") + ": frame cannot be read");
  return Outcome::ok();
}

void load_tool_frame(int tool) { workfiles::settle(load_frame(tool)); }

Outcome load_boundary_file(const std::string& name, LoopList& boundary) {
  boundary.clear();
  workfiles::RecordReader reader;
  if (name.empty() || !reader.open(name)) return Outcome::missing();
  float x = 0.0f, y = 0.0f, z = 0.0f;
  while (reader.next_finite(x, y, z) == workfiles::Next::record) boundary.push(x, y);
  // The loop ends on anything but a good record; the reader's outcome then tells a normal end from
  // a bad record.
  const Outcome o = reader.outcome();
  (void)reader.close();
  // Points read before a bad record are dropped, so a caller never gets part of a polygon.
  if (!o.is_done()) boundary.clear();
  return o;
}

void read_boundary(int tool, LoopList& boundary) {
  (void)workfiles::settle(load_boundary_file(tool_file(tool, ".bin"), boundary));
}

}  // namespace kvl::flatlevel
