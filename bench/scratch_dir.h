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
  static const std::string dir = [] {
    std::string pattern = "/tmp/kvl-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

inline std::string scratch_path(const std::string& name) { return scratch_dir() + "/" + name; }

struct ScratchCleanup {
  // Made first, so that the directory's name outlives this object.
  ScratchCleanup() { (void)scratch_dir(); }
  ~ScratchCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(scratch_dir(), ec);
  }
};

}  // namespace kvl::bench
