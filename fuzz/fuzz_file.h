// A scratch file for fuzz targets that read through the unit table: the
// input bytes are written to it before each run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/process.h"

namespace kvl::fuzz {

// The file's name; the file is removed when the process ends.
inline const std::string& scratch_name(const char* tag) {
  struct Scratch {
    std::string name;
    ~Scratch() { (void)platform::remove_file(name); }
  };
  static const Scratch s{"/tmp/kvl-record-io-" + std::string(tag) + "-" + std::to_string(platform::process_id()) + ".bin"};
  return s.name;
}

// Writes the bytes to the scratch file; false when that fails.
inline bool write_scratch(const char* tag, const std::uint8_t* data, std::size_t size) {
  platform::Stream s;
  if (!s.open(scratch_name(tag), platform::OpenMode::write_truncate)) return false;
  const bool ok = s.write_all(data, size);
  return s.close() && ok;
}

}  // namespace kvl::fuzz
