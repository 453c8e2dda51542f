// The scratch directory of a benchmark binary: made once under /tmp, and
// removed with all it holds when the binary ends (one ScratchCleanup object
// at namespace scope).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kvl::bench {

inline const std::string& scratch_dir() {
  static const std::string& dir = *[] {
    auto* pattern = new std::string("/tmp/kvl-bench-XXXXXX");  // never destroyed
    if (::mkdtemp(pattern->data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

inline std::string scratch_path(const std::string& name) { return scratch_dir() + "/" + name; }

struct ScratchCleanup {
    ScratchCleanup() { (void)scratch_dir(); }
  ~ScratchCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(scratch_dir(), ec);
  }
};

}  // namespace kvl::bench
