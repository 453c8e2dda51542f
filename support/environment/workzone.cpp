/*
 * Gives a job's work zone its number, either by reading the zone's own file or by taking the next
 * value from a shared counter. number_zone prefers an existing zone file and hands it to
 * read_zone_number; otherwise it parses the counter with read_counter_value, stores the advanced
 * value and only then creates the zone file. Both files are read through first_line, and
 * plain_name decides whether a zone file's line is acceptable. Functions that can fail leave their
 * message in the caller's failure string, which stays untouched on success.
 */
#include "support/environment/workzone.h"

#include <cctype>
#include <cstdio>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/variant.h"
#include "support/environment/dirfuns.h"

namespace kvl::support {

namespace {

constexpr std::size_t kLineMax = 79;  // first line of a work-zone file

bool older_library() { return platform::variant() != platform::Variant::standard; }

// The first line without trailing blanks and control characters; nullopt
// when the file holds none.
std::optional<std::string> first_line(platform::Stream& in) {
  std::string line;
  int c = 0;
  while (line.size() < kLineMax && (c = in.get()) >= 0) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  // Only a file without a single byte ends here. A blank line survives as an empty string, which
  // plain_name refuses but the counter reads as 0.
  if (line.empty()) return std::nullopt;
  const std::size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  line.resize(static_cast<std::size_t>(platform::trimmed_length(line.data(), static_cast<int>(line.size()))));
  return line;
}

// A zone number becomes a directory name under $KVLTMP: only a plain name.
bool plain_name(std::string_view s) {
  // The two dot names contain none of the characters refused below, yet would name the directory
  // itself or its parent.
  if (s.empty() || s == "." || s == "..") return false;
  return s.find_first_of("/\\$?:") == std::string_view::npos;
}

std::optional<std::string> fail(std::string& failure, std::string text) {
  failure = std::move(text);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> read_zone_number(const std::string& path, std::string& failure) {
  platform::Stream in;
  if (!in.open(path, platform::OpenMode::read))
    return fail(failure, older_library() ? "Error reading '" + path + "' file\n"
                                         : "Error opening file '" + path + "' for read access\n");
  const std::optional<std::string> line = first_line(in);
  in.close();
  if (!line)
    return fail(failure, older_library() ? "Error reading '" + path + "' file\n" : "Error reading file '" + path + "'\n");
  if (!plain_name(*line))
    return fail(failure, "Invalid work zone number in '" + path + "': it must be a plain name\n");
  return line;
}

std::uint32_t read_counter_value(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  // The prefix is skipped only when a digit follows it. For "0x" alone the loop below reads the 0,
  // stops at the x and gives 0.
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && i + 2 < s.size() &&
      std::isxdigit(static_cast<unsigned char>(s[i + 2])))
    i += 2;
  std::uint64_t v = 0;
  for (; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    v = v * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    // Clamping at each digit keeps v within 32 bits, so the next v * 16 + 15 cannot overflow 64
    // bits however long the digit string is.
    if (v > 0xffffffffu) v = 0xffffffffu;  // too many digits: the largest number
  }
  return static_cast<std::uint32_t>(v);
}

bool zone_file_exists(const std::string& zone_file) { return file_exists(zone_file.c_str()) != 0; }

std::optional<std::string> number_zone(const std::string& counter, const std::string& zone_file,
                                       std::string& failure) {
  if (zone_file_exists(zone_file)) return read_zone_number(zone_file, failure);

  platform::Stream io;
  std::optional<std::string> line;
  if (io.open(counter, platform::OpenMode::read_write)) line = first_line(io);
  if (!line) {
    io.close();
    return fail(failure, "Error reading '" + counter + "' file\n");
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08x\n", static_cast<unsigned>(read_counter_value(*line) + 1u));
  // first_line has moved the stream, so it must go back to the start. The 9 bytes are the 8 digits
  // and the line feed, without the NUL of snprintf.
  const bool written = io.seek(0) && io.write_all(text, 9);
  // close comes first in the condition so that it runs even after a failed write, and its own
  // failure counts too.
  if (!(io.close() && written)) return fail(failure, "Error writing '" + counter + "' file\n");
  // The counter is already advanced here. If creating the zone file fails, that number is skipped
  // rather than given out a second time.
  platform::Stream out;
  if (!out.open(zone_file, platform::OpenMode::write_truncate) || !out.write_all(text, 9) || !out.close())
    return fail(failure, "Error creating '" + zone_file + "' file\n");
  return std::string(text, 8);
}

}  // namespace kvl::support
