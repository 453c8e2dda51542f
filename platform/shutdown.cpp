#include "platform/shutdown.h"

#include <cstdlib>
#include <vector>

#include "platform/console.h"

namespace kvl::platform {

namespace {

struct ShutdownState {
  std::vector<ShutdownHook> stages[2];
  bool installed = false;  // atexit handler in place
  bool ran = false;        // the sequence has started
  bool ending = false;     // a stop is under way
  StopHook stop_hook = nullptr;
};

ShutdownState& state() {
  static ShutdownState& s = *new ShutdownState;  // never destroyed
  return s;
}

void run_at_exit() { run_shutdown(); }

}  // namespace

void register_shutdown(ShutdownStage stage, ShutdownHook hook) {
  ShutdownState& s = state();
  if (!s.installed) {
    s.installed = true;
    std::atexit(run_at_exit);
  }
  auto& hooks = s.stages[static_cast<int>(stage)];
  for (ShutdownHook h : hooks)
    if (h == hook) return;
  hooks.push_back(hook);
}

void run_shutdown() {
  ShutdownState& s = state();
  if (s.ran) return;
  s.ran = true;
  s.ending = true;
  for (auto& hooks : s.stages) {
    // Copy: a hook may register another hook while the sequence runs.
    const std::vector<ShutdownHook> now = hooks;
    for (ShutdownHook h : now) h();
  }
  console_flush();
}

bool process_ending() { return state().ending; }

void set_stop_hook(StopHook hook) { state().stop_hook = hook; }

void exit_process(int code) {
  ShutdownState& s = state();
  if (s.stop_hook != nullptr) s.stop_hook(code);
  if (s.ending) {
    console_flush();
    std::_Exit(code);
  }
  s.ending = true;
  run_shutdown();
  console_flush();
  std::exit(code);
}

}  // namespace kvl::platform
