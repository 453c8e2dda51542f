// The benchmark's scratch directory bound as $TMP for the whole process, for
// code that works in $TMP (the name table is kept for the process).
#pragma once

#include <string>

#include "bench/scratch_dir.h"
#include "testing/name_table_test.h"

namespace kvl::bench {

inline const std::string& scratch_tmp() {
  static const bool bound = [] {
    auto* names = new kvl::support::NameTable;  // kept for the process
    names->vars["TMP"] = scratch_dir();
    return true;
  }();
  (void)bound;
  return scratch_dir();
}

}  // namespace kvl::bench
