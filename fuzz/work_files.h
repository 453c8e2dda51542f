// Shared by the work-file fuzz targets: a scratch folder that stands for
// $TMP while the fuzzer runs, and an independent decoder of framed files
// for checking what a rewriter left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

#include "fuzz/scratch_file.h"
#include "platform/files.h"
#include "testing/name_table_test.h"

namespace kvl::fuzz {

// A scratch folder bound as $TMP for the whole run of the fuzzer.
class TmpFolder {
 public:
  TmpFolder(const char* tag, std::initializer_list<const char*> files) : dir_(tag, files) {
    names_.vars["TMP"] = dir_.path();
  }
  std::string path(std::string_view file) const { return dir_.path(file); }
  bool write(std::string_view file, const std::uint8_t* data, std::size_t size) const {
    return dir_.write(file, data, size);
  }
  bool write(std::string_view file, const std::string& bytes) const {
    return dir_.write(file, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::string read(std::string_view file) const {
    platform::Stream in;
    std::string out;
    if (!in.open(path(file), platform::OpenMode::read)) return out;
    char buf[4096];
    std::size_t n;
    while ((n = in.read(buf, sizeof buf)) > 0) out.append(buf, n);
    return out;
  }
  // How many names the folder holds.
  int entries() const {
    int n = 0;
    if (DIR* d = ::opendir(dir_.path().c_str())) {
      while (const dirent* e = ::readdir(d))
        if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") ++n;
      ::closedir(d);
    }
    return n;
  }

 private:
  ScratchDir dir_;
  support::NameTable names_;
};

// The records of a framed file as 32-bit words, or nothing when its framing
// is not exactly 0x4B, whole records of whole words, 0x82.
inline std::optional<std::vector<std::vector<std::uint32_t>>> framed_words(std::string_view b) {
  if (b.size() < 2 || static_cast<unsigned char>(b[0]) != 0x4B || static_cast<unsigned char>(b.back()) != 0x82)
    return std::nullopt;
  std::vector<std::vector<std::uint32_t>> out;
  std::size_t i = 1;
  const std::size_t end = b.size() - 1;
  while (i < end) {
    std::string data;
    for (;;) {
      if (i >= end) return std::nullopt;
      const unsigned mark = static_cast<unsigned char>(b[i]);
      if (mark > 129) return std::nullopt;
      const std::size_t len = mark == 129 ? 128 : mark;
      if (i + len + 1 >= end || static_cast<unsigned char>(b[i + len + 1]) != mark) return std::nullopt;
      data.append(b.substr(i + 1, len));
      i += len + 2;
      if (mark != 129) break;
    }
    if (data.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint32_t> words;
    for (std::size_t k = 0; k < data.size(); k += 4) {
      std::uint32_t w = 0;
      for (int j = 0; j < 4; ++j) w |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[k + j])) << (8 * j);
      words.push_back(w);
    }
    out.push_back(std::move(words));
  }
  return out;
}

}  // namespace kvl::fuzz
