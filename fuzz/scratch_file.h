// A file that holds the fuzz input for readers that take a path; removed
// when the fuzzer exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <unistd.h>

#include "platform/files.h"

namespace kvl::fuzz {

class ScratchFile {
 public:
  explicit ScratchFile(const char* tag)
      : path_("/tmp/kvl_fuzz_" + std::string(tag) + "_" + std::to_string(::getpid())) {}
  ~ScratchFile() { platform::remove_file(path_); }

  const std::string& path() const { return path_; }
  bool write(const std::uint8_t* data, std::size_t size) const {
    platform::Stream out;
    if (!out.open(path_, platform::OpenMode::write_truncate)) return false;
    out.write_all(data, size);
    return out.close();
  }

 private:
  std::string path_;
};

}  // namespace kvl::fuzz
