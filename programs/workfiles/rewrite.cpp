/*
 * Replaces a file by way of a sibling scratch, while a process-wide list keeps the scratches that
 * a shutdown would have to remove. The calls run begin, then writes on unit() with each status
 * passed to wrote, then commit or discard. Both endings take the scratch off the list and reset
 * the unit, so a second ending does nothing.
 */
#include "programs/workfiles/rewrite.h"

#include <algorithm>
#include <vector>

#include "machining/trace/fileunits.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shutdown.h"
#include "platform/status.h"

namespace kvl::workfiles {

namespace {

// The scratch files open in this process, for the shutdown to remove.
// Never destroyed: the shutdown hook may run after static destructors.
struct PendingScratches {
  struct Entry {
    int unit;
    std::string path;
  };
  std::vector<Entry> open;
};

PendingScratches& pending() {
  static auto* p = new PendingScratches;
  return *p;
}

void remove_scratch(int unit, const std::string& path) {
  // The unit number alone proves nothing, since it may be closed or hold another file by now. Only
  // when it still has this path is it closed with removal; otherwise the path is deleted directly.
  if (platform::unit_is_open(unit) && platform::unit_file_name(unit) == path)
    (void)platform::unit_close(unit, platform::CloseMode::remove);
  else
    (void)platform::remove_file(path);
}

void remove_pending_scratches() {
  for (const PendingScratches::Entry& e : pending().open) remove_scratch(e.unit, e.path);
  pending().open.clear();
}

void forget(const std::string& path) {
  auto& open = pending().open;
  open.erase(std::remove_if(open.begin(), open.end(), [&](const auto& e) { return e.path == path; }), open.end());
}

}  // namespace

Rewrite::~Rewrite() { discard(); }

bool Rewrite::begin(std::string_view name, platform::RecordForm form) {
  discard();
  // Kept before anything can fail, so that failure() names the file even after begin returned
  // false.
  name_ = std::string(name);
  spoiled_ = false;
  char expanded[machining::kNameWork];
  const int st = machining::expand_file_name(platform::ftext(name), platform::FText(expanded));
  if (st != platform::kOk && st != platform::kCannotOpen) return false;
  target_ = std::string(platform::CFText(expanded).trimmed());
  if (target_.empty()) return false;
  scratch_ = target_ + "." + std::to_string(platform::process_id()) + ".new";
  const int unit = machining::iulibre();
  if (unit < 0) return false;
  platform::OpenOptions options;
  options.status = platform::FileStatus::replace;
  options.form = form;
  platform::register_shutdown(platform::ShutdownStage::fb_units, remove_pending_scratches);
  // Listed before the open, so a stop from here on finds the scratch. A failed open may leave a
  // partial file, hence the removal below.
  pending().open.push_back({unit, scratch_});
  if (platform::unit_open(unit, scratch_, options) != platform::kOk) {
    remove_scratch(unit, scratch_);
    forget(scratch_);
    return false;
  }
  unit_ = unit;
  return true;
}

bool Rewrite::wrote(int status) {
  if (status != platform::kOk) spoiled_ = true;
  return !spoiled_;
}

bool Rewrite::commit() {
  if (unit_ <= 0) return false;
  const bool closed = platform::unit_close(unit_) == platform::kOk;
  unit_ = -1;
  // The order matters: a spoiled or badly closed scratch never reaches the rename.
  const bool ok = !spoiled_ && closed && platform::rename_file(scratch_, target_);
  if (!ok) (void)platform::remove_file(scratch_);
  forget(scratch_);
  return ok;
}

void Rewrite::discard() {
  if (unit_ <= 0) return;
  remove_scratch(unit_, scratch_);
  forget(scratch_);
  unit_ = -1;
}

}  // namespace kvl::workfiles
