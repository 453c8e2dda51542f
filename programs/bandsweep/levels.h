// The Z levels of bandsweep, from the top down.
//
// Uniform levels (no level zone file): a step that is not positive becomes
// top - bottom; the levels are top, top - step, ... by repeated subtraction
// in single precision, as many as the trip count
// int((bottom - 0.1 - top - step) / -step) gives (none when it is 0 or
// less). A step that is still not positive (top not above bottom) gives the
// one level top. Then the bottom rule: when the last level lies more than
// 1.0 above the bottom the bottom is appended, otherwise the last level is
// replaced by the bottom (with no level at all the bottom is the one
// level). So the levels never go below the bottom.
//
// Level zone file: the tool's ".niv" file (nomoutil), free-format lines of
// three reals per zone, zone top z1, zone bottom z2 and zone step, each
// multiplied by the zone's unit scale factor (facunit). The current level
// starts at the top; per line:
// - z1 at or above the current level while no level is listed: the top
//   becomes the first level;
// - a step that is not positive becomes z1 - z2, and 1 when z2 equals z1;
//   a step still not positive (z1 below z2) gives no level from the loop;
// - z2 is lowered by 0.01, and for z = z1, z1 - step, ... (the trip count
//   as above, repeated subtraction): the candidate max(z, bottom) is
//   appended, becoming the current level, when it lies below the current
//   level and either at least the minimum gap below it or no level is
//   listed yet;
// - then the candidate max(z2 + 0.01, bottom) under the same test, but only
//   when it lies at least the minimum gap below the current level.
// A line that does not read as three finite reals stops the run with
// "<file>: record <n> cannot be read".
//
// The list holds `capacity` levels (2000 for bandsweep): dniveau gives
// false, the list then full, when it would pass it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "programs/workfiles/stops.h"

namespace kvl::bandsweep {

inline constexpr int kLevelCapacity = 2000;
inline constexpr float kBottomMargin = 0.1f;  // the uniform loop runs down to bottom - 0.1
inline constexpr float kBottomRule = 1.0f;    // a last level closer than this moves to the bottom
inline constexpr float kZoneShift = 0.01f;    // a zone's bottom is lowered by this for its loop
inline constexpr const char* kLevelsVersion = "@(#) dniveau 1.0";

struct LevelZone {
  float top = 0.0f;
  float bottom = 0.0f;
  float step = 0.0f;
};

// The levels of a uniform step.
bool uniform_levels(float top, float bottom, float step, int& count, float* levels, int capacity);
// The levels of the zones.
bool zone_levels(float top, float bottom, std::span<const LevelZone> zones, float gap, int& count, float* levels,
                 int capacity);

// The zone lines of the text file open on the unit, scaled by `scale`;
// `name` is the file's name for the failure.
workfiles::Outcome read_level_zones(int unit, std::string_view name, float scale, std::vector<LevelZone>& zones);

// The levels for the tool: its ".niv" file opened on `unit` when it
// exists, else the uniform step.
bool dniveau(const float& top, const float& bottom, const float& step, int& count, float* levels, const int& tool,
             const int& unit, const float& gap, const int& capacity = kLevelCapacity);

}  // namespace kvl::bandsweep
