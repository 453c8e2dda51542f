// levrough's run, step by step, as the program runs it (tests run the same
// steps in a child process, with their seams set).
#pragma once

#include <string_view>

#include "programs/levrough/run_end.h"
#include "programs/levrough/run_records.h"
#include "programs/levrough/run_startup.h"

namespace kvl::levrough {

inline constexpr std::string_view kVersion = "@(#) levrough 1.0 Korvel toolpath back end";

inline void run_levrough(std::string_view version = kVersion) {
  open_trace(version);
  read_tool_parameters();
  read_contact_points();
  load_part_model();
  read_step_width();
  read_user_points();
  read_levels_and_plunge_points();
  prepare_pass_order();
  walk_pass_order();
  finish_toolpath();
  write_journal();
  end_run();
}

}  // namespace kvl::levrough
