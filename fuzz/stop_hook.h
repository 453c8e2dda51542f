// Stops as expected outcomes of a fuzz target: while a CatchStops lives,
// every stop of the process (the fatal stop, the run-time stop) throws
// StopCaught instead of ending the process, and until_stop catches it.
#pragma once

#include "platform/shutdown.h"

namespace kvl::fuzz {

struct StopCaught {
  int code;
};

[[noreturn]] inline void throw_stop(int code) { throw StopCaught{code}; }

struct CatchStops {
  CatchStops() { platform::set_stop_hook(throw_stop); }
  ~CatchStops() { platform::set_stop_hook(nullptr); }
  CatchStops(const CatchStops&) = delete;
  CatchStops& operator=(const CatchStops&) = delete;
};

// Runs the body; true when it ended without a stop.
template <typename F>
bool until_stop(F&& body) {
  try {
    body();
    return true;
  } catch (const StopCaught&) {
    return false;
  }
}

}  // namespace kvl::fuzz
