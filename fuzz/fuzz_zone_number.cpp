// Reads a zone number file of arbitrary content: the result must be its
// first line (at most 79 bytes, cut at a NUL, trailing blanks and controls
// dropped) exactly when that line is a plain name, and a fatal text
// otherwise.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/scratch_file.h"
#include "support/environment/workzone.h"

namespace {

// The first line as the file's readers take it, worked out independently.
std::optional<std::string> expected_line(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  std::string line = bytes.substr(0, 79);
  if (const std::size_t lf = line.find('\n'); lf != std::string::npos) line.resize(lf + 1);
  if (const std::size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.pop_back();
  return line;
}

bool plain(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find_first_of("/\\$?:") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile scratch("zone_number");
  if (!scratch.write(data, size)) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string failure;
  const std::optional<std::string> zone = kvl::support::read_zone_number(scratch.path(), failure);
  const std::optional<std::string> line = expected_line(bytes);
  const bool good = line && plain(*line);
  if (zone.has_value() != good) __builtin_trap();
  if (zone && *zone != *line) __builtin_trap();
  if (!zone && failure.empty()) __builtin_trap();
  return 0;
}
