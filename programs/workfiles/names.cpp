/*
 * Builds the work-file names in two steps: the range check comes first and refuses a bad number,
 * then put_name copies the finished text into the caller's buffer. Both ways of failing blank the
 * buffer, so an earlier name cannot be taken for the new one.
 */
#include "programs/workfiles/names.h"

#include <string>

#include "platform/status.h"

namespace kvl::workfiles {

namespace {

// Builds prefix + parts into the buffer; kWrongUse (buffer blank) when it
// does not fit.
int put_name(platform::FText out, const std::string& name) {
  if (!platform::copy_checked(out, name)) {
    platform::pad(out);
    return platform::kWrongUse;
  }
  return platform::kOk;
}

int refuse(platform::FText out) {
  platform::pad(out);
  return platform::kWrongUse;
}

}  // namespace

bool level_in_range(int level) { return level >= 1 && level <= kMaxLevel; }
bool zone_in_range(int zone) { return zone >= 0 && zone <= kMaxZone; }
bool group_in_range(int group) { return group >= 0 && group <= kMaxGroup; }

int nompm(const int& level, const int& zone, platform::FText name) {
  if (!level_in_range(level) || !zone_in_range(zone)) return refuse(name);
  return put_name(name, "pm" + std::to_string(level) + "." + std::to_string(zone));
}

int nomniv(const int& level, platform::FText name) {
  if (!level_in_range(level)) return refuse(name);
  return put_name(name, "niv" + std::to_string(level) + ".tmp");
}

int nomzone(const int& group, platform::FText name) {
  if (!group_in_range(group)) return refuse(name);
  // The longest name, "zone999.tmp", has 11 characters and fits a buffer of kNameLength.
  return put_name(name, "zone" + std::to_string(group) + ".tmp");
}

std::string tmp_path(std::string_view file) { return "$TMP/" + std::string(file); }

std::string_view base_name(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\");
  // The result is a view into the caller's text and must not outlive it; a name ending in a
  // separator gives an empty view.
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

}  // namespace kvl::workfiles
