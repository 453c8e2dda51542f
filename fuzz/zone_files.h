// Fuzz inputs that stand for several files of one zone directory: the input
// is cut into sections, each a 4-byte little-endian length and that many
// bytes (a length past the end takes the rest), written in order under the
// given names into a scratch zone directory that $KVLZONE names. Missing
// sections leave their files absent. The directory goes when the fuzzer
// exits.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kvl::fuzz {

class ZoneFiles {
 public:
  ZoneFiles(const char* tag, std::initializer_list<const char*> names)
      : dir_("/tmp/kvl_fuzz_" + std::string(tag) + "_" + std::to_string(::getpid())), names_(names.begin(), names.end()) {
    platform::make_directory(dir_);
    ::setenv("KVLZONE", dir_.c_str(), 1);
    // Found in the process environment, so that no environment file is read.
    ::setenv("KVLUNITS", "mm", 1);
  }
  ~ZoneFiles() {
    for (const std::string& n : names_) platform::remove_file(dir_ + "/" + n);
    ::rmdir(dir_.c_str());
  }

  const std::string& dir() const { return dir_; }

  // Writes the sections of the input; files without a section are removed.
  void write(const std::uint8_t* data, std::size_t size) const {
    std::size_t at = 0;
    for (const std::string& name : names_) {
      const std::string path = dir_ + "/" + name;
      platform::remove_file(path);
      if (size - at < 4) continue;
      std::size_t n = 0;
      for (int i = 0; i < 4; ++i) n |= static_cast<std::size_t>(data[at + static_cast<std::size_t>(i)]) << (8 * i);
      at += 4;
      if (n > size - at) n = size - at;
      platform::Stream out;
      if (out.open(path, platform::OpenMode::write_truncate)) {
        out.write_all(data + at, n);
        out.close();
      }
      at += n;
    }
  }

 private:
  std::string dir_;
  std::vector<std::string> names_;
};

}  // namespace kvl::fuzz
