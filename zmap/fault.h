// Internal faults of the z-map engine: checks that the engine's own data must
// pass (mesh counts, a zero vector to normalise). A failed check cannot be
// handled by the caller, so it ends the process.
#pragma once

namespace kvl::zmap {

// Writes "Fatal error in <source> : <text>" and "Program terminated." on
// standard error and ends the process through the normal exit with code 1,
// so that exit routines (the programs' ordered shutdown) still run.
[[noreturn]] void internal_fault(const char* source, const char* text);

}  // namespace kvl::zmap
