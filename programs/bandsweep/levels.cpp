/*
 * Builds the descending Z list in the caller's array, by repeated subtraction of one step or from
 * zone lines. dniveau chooses: when the tool's file name cannot be formed or the file does not
 * open, uniform_levels answers; otherwise the lines are read and scaled, the unit is closed and
 * zone_levels runs. Both builders reset the count and append through LevelList, so false means the
 * list is full.
 */
#include "programs/bandsweep/levels.h"

#include <cmath>
#include <limits>
#include <string>

#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "machining/trace/liunite.h"
#include "platform/saturate.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/workfiles/names.h"

namespace kvl::bandsweep {

namespace {

// The level list as it grows; false once it would pass its capacity.
struct LevelList {
  float* levels;
  int& count;
  int capacity;

  bool append(float z) {
    if (count >= capacity) return false;
    levels[count++] = z;
    return true;
  }
};

// The trip count of a loop from `from` down to `to` by `step` (> 0).
int trips(float from, float to, float step) { return platform::saturating_int((to - from - step) / -step); }

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

bool uniform_levels(float top, float bottom, float step, int& count, float* levels, int capacity) {
  count = 0;
  LevelList list{levels, count, capacity};
  float s = step;
  if (!(s > 0.0f)) s = top - bottom;
  if (!(s > 0.0f)) {
    if (!list.append(top)) return false;
  } else {
    float z = top;
    // For 10 down to 0 by 3 the count is int(13.1 / 3) = 4, giving 10, 7, 4, 1; the 1 is then
    // replaced by 0.
    const int n = trips(top, bottom - kBottomMargin, s);
    for (int k = 0; k < n; ++k) {
      if (!list.append(z)) return false;
      z = z - s;
    }
  }
  // Replacing needs no free slot, so a list that is exactly full can still succeed.
  if (count > 0 && !(levels[count - 1] - bottom > kBottomRule)) {
    levels[count - 1] = bottom;
    return true;
  }
  return list.append(bottom);
}

bool zone_levels(float top, float bottom, std::span<const LevelZone> zones, float gap, int& count, float* levels,
                 int capacity) {
  count = 0;
  LevelList list{levels, count, capacity};
  float current = top;
  // False means only that the list is full; a candidate that is turned down gives true and leaves
  // the current level alone.
  auto offer = [&](float candidate, bool first_allowed) {
    if (!(candidate < current)) return true;
    if (!(current - candidate >= gap) && !(first_allowed && count == 0)) return true;
    if (!list.append(candidate)) return false;
    current = candidate;
    return true;
  };
  for (const LevelZone& zone : zones) {
    // The current level stays at top, so the loop cannot list it twice: with top 10 and a zone 12
    // to 6 by 2, 12 and 10 are turned down, then 8 and 6 follow.
    if (zone.top >= current && count == 0 && !list.append(top)) return false;
    float s = zone.step;
    if (!(s > 0.0f)) {
      s = zone.top - zone.bottom;
      if (zone.bottom == zone.top) s = 1.0f;
    }
    // The margin keeps the zone's bottom in the loop despite rounding: 10 to 6 by 2 gives int(6.01
    // / 2) = 3 candidates.
    const float low = zone.bottom - kZoneShift;
    if (s > 0.0f) {
      float z = zone.top;
      const int n = trips(zone.top, low, s);
      for (int k = 0; k < n; ++k) {
        if (!offer(z > bottom ? z : bottom, true)) return false;
        const float next = z - s;
        // A step too small to move z gives the same candidate over again,
        // which can add nothing more.
        if (next == z) break;
        z = next;
      }
    }
    const float end = low + kZoneShift;
    // Adds the zone's end when the step misses it: 8 to 5 by 2 loops over 8 and 6, then 5 comes
    // from here.
    if (!offer(end > bottom ? end : bottom, false)) return false;
  }
  return true;
}

workfiles::Outcome read_level_zones(int unit, std::string_view name, float scale, std::vector<LevelZone>& zones) {
  zones.clear();
  const std::string file(workfiles::base_name(name));
  for (int line = 1;; ++line) {
    std::string_view text;
    const int st = platform::read_record(unit, text);
    if (st == platform::kEndOfFile) return workfiles::Outcome::ok();
    if (st != platform::kOk) return workfiles::Outcome::fail(workfiles::cannot_be_read(file, line));
    if (blank(text)) continue;
    // Marks a value the read leaves unset, so a line with only two reals fails the finite test.
    constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    LevelZone z{kUnset, kUnset, kUnset};
    const int read = platform::read_list_internal(platform::ftext(text), z.top, z.bottom, z.step);
    if (read != platform::kOk || !std::isfinite(z.top) || !std::isfinite(z.bottom) || !std::isfinite(z.step))
      return workfiles::Outcome::fail(workfiles::cannot_be_read(file, line));
    z.top *= scale, z.bottom *= scale, z.step *= scale;
    zones.push_back(z);
  }
}

bool dniveau(const float& top, const float& bottom, const float& step, int& count, float* levels, const int& tool,
             const int& unit, const float& gap, const int& capacity) {
  if (std::string_view(kLevelsVersion).starts_with("toto")) workfiles::stop_run("bad sccsid");
  count = 0;
  char name[machining::kNameWork];
  int status = 0;
  machining::nomoutil(tool, platform::FText(name), platform::ftext(".niv"), status);
  // Starts as a failure, so a name that cannot be formed leads to the uniform step without an
  // open.
  int error = 1;
  if (status == platform::kOk) machining::opensq(unit, platform::CFText(name), 1, error);
  if (error != 0) return uniform_levels(top, bottom, step, count, levels, capacity);

  float scale = 1.0f;
  machining::facunit(scale);
  std::vector<LevelZone> zones;
  const workfiles::Outcome read = read_level_zones(unit, platform::CFText(name).trimmed(), scale, zones);
  (void)platform::unit_close(unit);
  workfiles::settle(read);
  return zone_levels(top, bottom, zones, gap, count, levels, capacity);
}

}  // namespace kvl::bandsweep
