// Shared by the work-file fuzz targets: a scratch folder that stands for
// $TMP while the fuzzer runs, and the decoding of framed files for checking
// what a rewriter left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

#include "fuzz/scratch_file.h"
#include "platform/files.h"
#include "testing/framed_file.h"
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

// The records of a framed file as 32-bit words, or nothing unless the
// bytes are exactly the framing of whole records of whole words.
inline std::optional<std::vector<std::vector<std::uint32_t>>> framed_words(std::string_view bytes) {
  std::vector<std::vector<std::uint32_t>> words;
  try {
    words = testing::read_framed_words(bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::vector<testing::Record> records;
  for (const auto& r : words) {
    testing::Record rec;
    for (const std::uint32_t w : r) rec.push_back(static_cast<int>(w));
    records.push_back(rec);
  }
  if (testing::framed_file(records) != bytes) return std::nullopt;
  return words;
}

}  // namespace kvl::fuzz
