#include "programs/levrough/run_state.h"

namespace kvl::levrough {

RunState& run_state() {
  static RunState* state = new RunState;  // process lifetime, never destroyed
  return *state;
}

}  // namespace kvl::levrough
