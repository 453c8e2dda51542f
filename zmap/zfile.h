// Files of the z-map engine, opened by name as given (no expansion): the
// binary grid file and the text exports.
//
// A file is written as a new file beside its name and renamed over the name
// only once it is complete and closed, so a failed write leaves the file that
// was there as it was. The writer honours the write-fault seam (seams.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kvl::zmap {

class OutFile {
 public:
  OutFile() = default;
  ~OutFile();  // a file not committed is removed
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Creates the new file beside `name`; false when it cannot be created.
  bool open(const std::string& name);
  // False once any write has fallen short.
  bool write(const void* data, std::size_t n);
  // Flushes, closes and renames the new file over the name; false when any
  // of it (or an earlier write) failed, and then the new file is removed.
  bool commit();

 private:
  void abandon();

  std::FILE* file_ = nullptr;
  std::string name_, temp_;
  std::int64_t budget_ = -1;
  bool fail_close_ = false;
  bool failed_ = false;
};

class InFile {
 public:
  InFile() = default;
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  bool open(const std::string& name);
  // Size of the opened file in bytes; false when it cannot be told.
  bool size(std::uint64_t& bytes) const;
  // True when exactly n bytes were read.
  bool read(void* data, std::size_t n);

 private:
  std::FILE* file_ = nullptr;
  std::string name_;
};

}  // namespace kvl::zmap
