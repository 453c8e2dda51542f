// Names of the work files that the programs pass to one another in $TMP.
//
//   nompm(L, Z)   "pm" + L + "." + Z     contours of level L, zone Z
//   nomniv(L)     "niv" + L + ".tmp"     level limits of level L
//   nomzone(k)    "zone" + k + ".tmp"    toolpath of zone group k
//
// Numbers in decimal without leading zeros or blanks. Levels are 1 to 999,
// zones 0 to 99 and zone groups 0 to 999: a number outside its range has no
// name. The builders then fail and leave the buffer blank; they never
// format it (a negative number or an overflowed field would give names
// such as "pm-5.3" or "pm1.**"). Every caller checks the result.
//
// The name is written without directory into a blank-padded buffer of
// kNameLength characters, as the numeric code keeps it; tmp_path gives the
// system name "$TMP/" + name that the file opens take.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

namespace kvl::workfiles {

inline constexpr int kNameLength = 20;
inline constexpr int kMaxLevel = 999;
inline constexpr int kMaxZone = 99;
inline constexpr int kMaxGroup = 999;

// kOk and the name, or kWrongUse and a blank buffer when a number is out of
// range or the buffer is too short.
[[nodiscard]] int nompm(const int& level, const int& zone, platform::FText name);
[[nodiscard]] int nomniv(const int& level, platform::FText name);
[[nodiscard]] int nomzone(const int& group, platform::FText name);

bool level_in_range(int level);
bool zone_in_range(int zone);
bool group_in_range(int group);

// "$TMP/" + the file name.
std::string tmp_path(std::string_view file);
// The name without its directory: what follows the last '/' or '\'.
std::string_view base_name(std::string_view name);

}  // namespace kvl::workfiles
