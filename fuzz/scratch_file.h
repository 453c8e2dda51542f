// Scratch places for fuzz targets: a file that holds the fuzz input for
// readers that take a path, and a folder for readers that work on fixed
// names in a directory (the information files and their locks). Both are
// removed when the fuzzer exits. A quiet console takes what the readers
// print (dumps, diagnostics).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/console.h"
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

// A folder of its own; the files named at its creation and the folder go
// when it does.
class ScratchDir {
 public:
  ScratchDir(const char* tag, std::initializer_list<const char*> files)
      : path_("/tmp/kvl-fuzz-" + std::string(tag) + "-" + std::to_string(::getpid())), files_(files.begin(), files.end()) {
    platform::make_directory(path_);
  }
  ~ScratchDir() {
    for (const std::string& f : files_) (void)platform::remove_file(path(f));
    ::rmdir(path_.c_str());
  }

  const std::string& path() const { return path_; }
  std::string path(std::string_view file) const { return path_ + "/" + std::string(file); }
  // Writes the fuzz input as the named file.
  bool write(std::string_view file, const std::uint8_t* data, std::size_t size) const {
    platform::Stream out;
    if (!out.open(path(file), platform::OpenMode::write_truncate)) return false;
    out.write_all(data, size);
    return out.close();
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// Swallows everything written to the console while it is set.
struct QuietConsole : platform::ConsoleSink {
  QuietConsole() { platform::set_console_sink(this); }
  ~QuietConsole() override { platform::set_console_sink(nullptr); }
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;
  void out(std::string_view) override {}
  void err(std::string_view) override {}
};

}  // namespace kvl::fuzz
