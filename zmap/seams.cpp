/*
 * Keeps one process-wide record of test faults: the setters replace its parts, and the queries
 * read them at each call.
 */
#include "zmap/seams.h"

namespace kvl::zmap {

namespace {

struct SeamState {
  WriteFaults writes;
  std::size_t allocation_limit = 0;
};

// Never destroyed: writers may run from exit routines.
SeamState& seams() {
  static SeamState* state = new SeamState;
  return *state;
}

}  // namespace

void set_write_faults(const WriteFaults& faults) { seams().writes = faults; }
void clear_write_faults() { seams().writes = WriteFaults{}; }
void set_allocation_limit(std::size_t bytes) { seams().allocation_limit = bytes; }

// The limit is inclusive: with 1000 set, 1000 bytes pass and 1001 fail.
bool allocation_allowed(std::size_t bytes) {
  const std::size_t limit = seams().allocation_limit;
  return limit == 0 || bytes <= limit;
}

const WriteFaults& write_faults() { return seams().writes; }

}  // namespace kvl::zmap
