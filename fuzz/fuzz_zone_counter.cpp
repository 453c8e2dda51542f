// Numbers a zone from a counter file of arbitrary content: the new number is
// the counter's hexadecimal value plus 1, written as 8 lower-case digits and
// a line feed over the counter's first 9 bytes (the rest unchanged) and into
// the zone number file; a counter without any byte is a fatal text and stays
// as it was.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/scratch_file.h"
#include "platform/files.h"
#include "support/environment/workzone.h"

namespace {

// The counter's value, worked out independently from the first line (at
// most 79 bytes, cut at a NUL): blanks, an optional 0x before a digit,
// hexadecimal digits of either case, saturating at ffffffff.
std::uint32_t expected_value(const std::string& bytes) {
  std::string line = bytes.substr(0, 79);
  if (const std::size_t lf = line.find('\n'); lf != std::string::npos) line.resize(lf + 1);
  if (const std::size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.pop_back();
  std::size_t i = line.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return 0;
  if (line.compare(i, 2, "0x") == 0 || line.compare(i, 2, "0X") == 0) {
    if (i + 2 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 2]))) i += 2;
  }
  std::uint64_t v = 0;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    v = std::min<std::uint64_t>(v * 16 + static_cast<std::uint64_t>(d), 0xffffffffu);
  }
  return static_cast<std::uint32_t>(v);
}

std::string read_all(const std::string& name) {
  kvl::platform::Stream in;
  if (!in.open(name, kvl::platform::OpenMode::read)) return "<none>";
  std::string out;
  for (int c = in.get(); c >= 0; c = in.get()) out.push_back(static_cast<char>(c));
  return out;
}

// The names as the expansion gives them, with backslashes.
std::string backslashed(std::string p) {
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile counter_file("zone_counter");
  static const kvl::fuzz::ScratchFile zone_file("zone_counter_zone");
  const std::string counter = backslashed(counter_file.path());
  const std::string zone = backslashed(zone_file.path());
  if (!counter_file.write(data, size)) return 0;
  (void)kvl::platform::remove_file(zone_file.path());
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::string failure;
  const std::optional<std::string> number = kvl::support::number_zone(counter, zone, failure);
  if (size == 0) {
    if (number || failure.empty() || read_all(counter_file.path()) != "") __builtin_trap();
    return 0;
  }
  if (!number) __builtin_trap();
  char text[16];
  std::snprintf(text, sizeof text, "%08x\n", static_cast<unsigned>(expected_value(bytes) + 1u));
  if (*number != std::string(text, 8)) __builtin_trap();
  if (read_all(counter_file.path()) != std::string(text, 9) + (size > 9 ? bytes.substr(9) : "")) __builtin_trap();
  if (read_all(zone_file.path()) != std::string(text, 9)) __builtin_trap();
  return 0;
}
