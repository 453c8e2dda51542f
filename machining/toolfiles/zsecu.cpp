/*
 * Reads and stores one value z per tool, kept as item 41 of the tool and in a .zma file. lizsecu
 * prefers the item; without one it reads the file and passes the value to eczsecu, which writes
 * both places. iconf is 1 on success, and lizsecu leaves z untouched otherwise.
 */
#include "machining/toolfiles/zsecu.h"

#include <string>

#include "machining/trace/fileunits.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "support/info/outil.h"

namespace kvl::machining {

namespace {

using platform::CFText;
using platform::FText;

constexpr int kSafetyItem = 41;
constexpr int kItemLength = 40;
constexpr std::string_view kItemSuffix = "   outil.zma";
constexpr int kToolModulus = 10000;
constexpr int kReducedAbove = 1000;

// Numbers up to 1000 stay as they are; above that the last four digits count, so 12345 becomes
// 2345 and 20000 becomes 0.
int reduced(int tool) { return tool > kReducedAbove ? tool % kToolModulus : tool; }

void zma_name(int tool, FText name) { nomoutil(tool, name, platform::ftext(".zma")); }

// Item 41 of the tool: the record number when found (status >= 1).
int get_item(int tool, FText item) {
  int status = 0;
  (void)support::jlitf(tool, status, kSafetyItem, item);
  return status;
}

}  // namespace

void lizsecu(const int& unit, const int& tool, float& z, int& iconf) {
  const int t = reduced(tool);
  iconf = 0;
  char item[kItemLength];
  if (get_item(t, FText(item)) >= 1) {
    float value = 0.0f;
    // An item that exists but holds no readable number ends the call with iconf 0; the file is not
    // tried.
    if (platform::read_list_internal(CFText(item), value) != platform::kOk) return;
    z = value;
    iconf = 1;
    return;
  }
  char name[kNameWork];
  zma_name(t, FText(name));
  int error = 0;
  opensq(unit, CFText(name), kModeRead, error);
  if (error != 0) return;
  (void)platform::write_list(platform::kConsoleUnit, "   ");
  (void)platform::write_list(platform::kConsoleUnit, "!!! attention vous utilisez outil.zma !!!", CFText(name).trimmed());
  (void)platform::write_list(platform::kConsoleUnit, "   ");
  float value = 0.0f;
  const int st = platform::read_list(unit, value);
  (void)platform::unit_close(unit);
  if (st != platform::kOk) return;
  // The unit is already closed here, because eczsecu opens the same file name anew.
  eczsecu(t, value, iconf);
  if (iconf == 1) z = value;
}

void eczsecu(const int& tool, const float& z, int& iconf) {
  const int t = reduced(tool);
  iconf = 0;
  char name[kNameWork];
  zma_name(t, FText(name));
  const int unit = iulibre();
  int error = 0;
  opensq(unit, CFText(name), kModeNew, error);
  if (error == 0) {
    (void)platform::write_list(unit, z);
    (void)platform::unit_close(unit);
  }
  char item[kItemLength];
  int record = get_item(t, FText(item));
  if (record < 1) record = 0;  // none yet: append
  platform::pad(FText(item));
  (void)platform::write_list_internal(FText(item), z);
  const int used = platform::trimmed_length(CFText(item));
  // The suffix follows the number directly; reading the item back takes one value and stops at the
  // blanks.
  platform::copy(FText(item + used, kItemLength - used), kItemSuffix);
  support::jecrit(t, record, kSafetyItem, CFText(item));
  // A file that could not be opened does not count here. For a new item, record was 0 before
  // jecrit, so success depends on the number it leaves there.
  iconf = record > 0 ? 1 : 0;
}

}  // namespace kvl::machining
