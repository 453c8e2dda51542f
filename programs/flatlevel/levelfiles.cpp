/*
 * Writes the level list, one file per level and the optional debug curves through unit numbers,
 * where a unit above zero means open. create has to run before write_level, which appends to the
 * units opened there; after the last level either close keeps the files or remove deletes them.
 * Every write failure runs through stop_run, which does not return, so the code after a failed
 * check may count on success.
 */
#include "programs/flatlevel/levelfiles.h"

#include <cmath>

#include "machining/trace/fileunits.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/flatlevel/toolfiles.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/stops.h"
#include "support/fb/fbname.h"
#include "support/fb/fbname.h"
#include "support/frames/reperes.h"

namespace kvl::flatlevel {

namespace {

constexpr int kOpenNew = 2;  // ouvsq and opennf: deleted and created anew
constexpr const char* kCurveFormat = "(3I4,F10.2,' *')";

std::string level_file(int level) {
  char name[workfiles::kNameLength];
  (void)workfiles::nomniv(level, platform::FText(name));
  return std::string(platform::FText(name).trimmed());
}

// The error starts at 1, so having no free unit gives the same -1 as an open that fails.
int open_text_anew(const std::string& name) {
  const int unit = machining::iulibre();
  int error = 1;
  if (unit > 0) machining::ouvsq(unit, platform::ftext(name), kOpenNew, error);
  return error == 0 ? unit : -1;
}

}  // namespace

// Only closes, never deletes. After close or remove both units are -1 and nothing is left to do
// here.
LevelFiles::~LevelFiles() {
  if (level_unit_ > 0) (void)platform::unit_close(level_unit_);
  if (curve_unit_ > 0) (void)platform::unit_close(curve_unit_);
}

// `unit` is the open file to delete along with the level list, or -1 when there is none. The
// comparison with level_unit_ keeps one unit from being closed twice.
void LevelFiles::fail(const std::string& file, int unit) {
  if (unit > 0) (void)platform::unit_close(unit, platform::CloseMode::remove);
  if (level_unit_ > 0 && level_unit_ != unit) (void)platform::unit_close(level_unit_, platform::CloseMode::remove);
  level_unit_ = -1;
  workfiles::stop_run(file + ": cannot be written");
}

// The level list is opened first, so a curve file that cannot be opened takes it away again
// through fail. An empty curve name counts as a failed open.
void LevelFiles::create(int tool, bool debug) {
  level_unit_ = open_text_anew(kLevelList);
  if (level_unit_ <= 0) fail("level.tmp", -1);
  if (!debug) return;
  curve_name_ = tool_file(tool, ".cur");
  curve_unit_ = curve_name_.empty() ? -1 : open_text_anew(curve_name_);
  if (curve_unit_ <= 0) fail(tool_file_short(tool, ".cur"), -1);
}

void LevelFiles::curve_segment(float x1, float y1, float x2, float y2, float z) {
  const float a[3] = {x1, y1, z}, b[3] = {x2, y2, z};
  float pa[3], pb[3];
  int status = 0;
  support::frame_point(1, a, pa, status);
  support::frame_point(1, b, pb, status);
  // The first write that fails skips the others, and fail then deletes the curve file with the
  // level list.
  const bool ok = platform::write_formatted(curve_unit_, kCurveFormat, 2, 1, 1, 0.0f) == platform::kOk &&
                  platform::write_list(curve_unit_, pa[0], pa[1], pa[2]) == platform::kOk &&
                  platform::write_list(curve_unit_, pb[0], pb[1], pb[2]) == platform::kOk;
  if (!ok) fail(std::string(workfiles::base_name(curve_name_)), curve_unit_);
}

void LevelFiles::write_level(int level, float z, float offset, const LoopList& loops) {
  const float height = z + offset;
  if (workfiles::write_level_line(level_unit_, level, height) != platform::kOk) fail("level.tmp", -1);
  const std::string file = level_file(level);
  const int unit = machining::iulibre();
  int status = -1;
  if (unit > 0) machining::opennf(unit, platform::ftext(workfiles::tmp_path(file)), kOpenNew, status);
  if (unit <= 0 || status != platform::kOk) fail(file, -1);

  // Position of the last record written, not of the last entry read. With x = 0, 0.006, 0.012 at
  // one y, 0.006 is dropped but 0.012 is written, being 0.012 away from 0.
  float px = kBreak, py = kBreak;
  auto put = [&](float x, float y, float wz, int k) {
    if (workfiles::write_limit_record(unit, x, y, wz, k) != platform::kOk) fail(file, unit);
    px = x, py = y;
  };
  // Also sets px and py to the break, so a loop list that itself starts with a break gives no
  // second one.
  put(kBreak, kBreak, kBreak, kLimitBreak);
  bool drawn = false;  // the record before is a point (debug curves)
  for (std::size_t i = 0; i < loops.size(); ++i) {
    const bool brk = is_break(loops.x[i]);
    const float x = brk ? kBreak : loops.x[i];
    const float y = brk ? kBreak : loops.y[i];
    if (std::abs(x - px) < kSuppress && std::abs(y - py) < kSuppress) continue;
    if (brk) {
      put(kBreak, kBreak, kBreak, kLimitBreak);
      drawn = false;
      continue;
    }
    // Must come before put, which overwrites px and py. The curve is drawn at z, without the
    // offset that the level file gets.
    if (curve_unit_ > 0 && drawn) curve_segment(px, py, x, y, z);
    put(x, y, height, level);
    drawn = true;
  }
  if (platform::unit_close(unit) != platform::kOk) {
    // A close that fails may leave the file cut short: it goes too.
    int deleted = 0;
    support::kfbdel(platform::ftext(workfiles::tmp_path(file)), deleted);
    fail(file, -1);
  }
  ++written_;
}

void LevelFiles::remove() {
  if (level_unit_ > 0) (void)platform::unit_close(level_unit_, platform::CloseMode::remove);
  if (curve_unit_ > 0) (void)platform::unit_close(curve_unit_, platform::CloseMode::remove);
  level_unit_ = curve_unit_ = -1;
}

void LevelFiles::close() {
  // The units are forgotten before they are closed, so no later call or destructor closes them a
  // second time.
  const int level = level_unit_;
  const int curve = curve_unit_;
  level_unit_ = curve_unit_ = -1;
  // A unit that was never opened counts as closed well. Both closes run before either result is
  // acted on.
  const bool level_ok = level <= 0 || platform::unit_close(level) == platform::kOk;
  const bool curve_ok = curve <= 0 || platform::unit_close(curve) == platform::kOk;
  if (level_ok && curve_ok) return;
  // Neither a cut level list nor a cut curve file stays behind.
  int status = 0;
  support::kfbdel(platform::ftext(kLevelList), status);
  if (!curve_ok) {
    support::kfbdel(platform::ftext(curve_name_), status);
    workfiles::stop_run(std::string(workfiles::base_name(curve_name_)) + ": cannot be written");
  }
  workfiles::stop_run("level.tmp: cannot be written");
}

}  // namespace kvl::flatlevel
