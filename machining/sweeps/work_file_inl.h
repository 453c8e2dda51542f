// Record templates of work_file.h.
#pragma once

#include <string>

#include "platform/status.h"
#include "platform/units.h"

namespace kvl::machining {

template <typename... W>
bool read_work_record(const WorkFile& file, W&... words) {
  const int st = platform::read_unformatted(file.unit, words...);
  if (st == platform::kOk) return true;
  // End of file is the one failing status handed back to the caller as false. Every other one ends
  // in sweep_stop, which does not return, so no return statement follows it.
  if (st == platform::kEndOfFile) return false;
  sweep_stop(std::string(file.name) + ": read error");
}

template <typename... W>
void write_work_record(const WorkFile& file, const W&... words) {
  if (platform::write_unformatted(file.unit, words...) != platform::kOk)
    sweep_stop(std::string(file.name) + ": write error");
}

}  // namespace kvl::machining
