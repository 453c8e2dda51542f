/*
 * Writes and reads toolpath result files one line at a time on a unit the caller supplies. crfres
 * or ouvres must come first, since they open the unit and deal with the header; ecores or lipres
 * then continue from that position. Failures while writing stop the run, whereas failures while
 * reading come back as values. The tool-number variants only build the name and pass it on.
 */
#include "machining/trace/outilres.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "platform/status.h"
#include "platform/units.h"

namespace kvl::machining {

namespace {

using platform::CFText;

constexpr int kNameInMessage = 80;

// Above these a coordinate takes two decimals (the whole line does).
constexpr float kHighZ = 90000.0f;
constexpr float kLowCoordinate = -10000.0f;

const platform::Format kHeader("(F10.2,2I10,I6)");
const platform::Format kPoint3("(3F10.3,I6)");
const platform::Format kPoint2("(3F10.2,I6)");

void tool_result_name(int tool, platform::FText name) {
  nomoutil(tool, name, platform::ftext(".res"));
}

}  // namespace

void crfres(const int& unit, CFText name, const int& count, const float& value) {
  int error = 0;
  opensq(unit, name, -kModeNew, error);
  // The negative mode makes opensq stop the run itself if the open fails. The flush forces the
  // header out now, so a failed write is reported here and not at a later point.
  const bool written = error == 0 && platform::write_formatted(unit, kHeader, value, count) == platform::kOk &&
                       platform::unit_flush(unit) == platform::kOk;
  if (!written) {
    // The name is cut to at most 80 characters before the copy, and to its own length if that is
    // shorter.
    const std::string_view given = name.view().substr(0, static_cast<std::size_t>(std::min(name.len, kNameInMessage)));
    fatal_text("crfres", "Unable to write to file " + std::string(CFText(platform::ftext(given)).trimmed()));
  }
}

void crfresn(const int& unit, const int& tool, const int& count, const float& value) {
  char name[kNameWork];
  tool_result_name(tool, platform::FText(name));
  crfres(unit, CFText(name), count, value);
}

void ecores(const int& unit, const float& x, const float& y, const float& z, const int& code) {
  // One value outside the limits changes all three coordinates: with z at 90000, an x of 1 is
  // written as 1.00. The limits themselves already count as outside.
  const bool three = z < kHighZ && z > kLowCoordinate && y > kLowCoordinate && x > kLowCoordinate;
  if (platform::write_formatted(unit, three ? kPoint3 : kPoint2, x, y, z, code) != platform::kOk)
    fatal1(platform::ftext("ecores"), platform::ftext("Error writing to file on unit %"), unit);
}

void ouvres(const int& unit, CFText name, int& count, float& value) {
  // Set before the open, so that every failing path returns them.
  count = -1;
  value = -1.0f;
  int error = 0;
  opensq(unit, name, kModeRead, error);
  if (error != 0) return;
  std::string_view record;
  float v = 0.0f;
  int n = 0;
  if (platform::read_record(unit, record) == platform::kOk &&
      platform::read_list_internal(platform::ftext(record), v, n) == platform::kOk) {
    count = n;
    value = v;
    // The unit stays open, placed at the first point line for lipres.
    return;
  }
  (void)platform::unit_close(unit);
}

void ouvresn(const int& unit, const int& tool, int& count, float& value) {
  char name[kNameWork];
  tool_result_name(tool, platform::FText(name));
  ouvres(unit, CFText(name), count, value);
}

void lipres(const int& unit, float& x, float& y, float& z, int& code, int& status) {
  std::string_view record;
  const int st = platform::read_record(unit, record);
  if (st != platform::kOk) {
    status = st == platform::kEndOfFile ? kPointEnd : kPointBroken;
    return;
  }
  // Parsing goes into locals because a line can fail after some of its values were read.
  float p[3] = {0.0f, 0.0f, 0.0f};
  int c = 0;
  if (platform::read_list_internal(platform::ftext(record), p[0], p[1], p[2], c) != platform::kOk) {
    status = kPointBroken;
    return;
  }
  x = p[0];
  y = p[1];
  z = p[2];
  code = c;
  status = kPointRead;
}

}  // namespace kvl::machining
