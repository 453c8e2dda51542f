/*
 * Writes single records and lines of the work files to a unit that the caller has opened, and
 * passes back the status of the platform's write. The order and types of the arguments form the
 * layout, so a change here must be matched in the readers.
 */
#include "programs/workfiles/records.h"

#include "platform/units.h"

namespace kvl::workfiles {

namespace {
// A number too wide for its 13 columns comes out as asterisks, which load_plunge_uses cannot read
// back.
const platform::Format kPlungeLine("(3f13.2,i2)");
const platform::Format kZoneHeader("(f10.3,2i10,i6)");
}  // namespace

int write_level_line(int unit, int level, float z) { return platform::write_list(unit, level, z); }

int write_limit_record(int unit, float x, float y, float z, int level) {
  return platform::write_unformatted(unit, x, y, z, level);
}

int write_contour_record(int unit, float x, float y, float third) {
  return platform::write_unformatted(unit, x, y, third);
}

int write_pass_record(int unit, const PassRecord& record) {
  return platform::write_unformatted(unit, record.level, record.zone, record.group);
}

int write_plunge_use(int unit, const PlungeUse& use) {
  return platform::write_formatted(unit, kPlungeLine, use.x, use.y, use.z, use.kind);
}

// The zeros must stay integers to match the i fields of the format.
int write_zone_header(int unit, float radius) { return platform::write_formatted(unit, kZoneHeader, radius, 0, 0, 0); }

}  // namespace kvl::workfiles
