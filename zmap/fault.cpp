/*
 * Reports a failed internal check on standard error, flushes it and exits with code 1.
 */
#include "zmap/fault.h"

#include <cstdio>
#include <cstdlib>

namespace kvl::zmap {

void internal_fault(const char* source, const char* text) {
  std::fprintf(stderr, "Fatal error in %s : %s\nProgram terminated.\n", source, text);
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace kvl::zmap
