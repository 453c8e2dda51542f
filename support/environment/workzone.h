// The two work-zone number files. The zone number file ($KVLZONE/workzone.num)
// holds the job's zone number on its first line; the counter file
// ($KVLCONF/workzone.num) holds the last number given out, as hexadecimal
// digits. Both are read by their first line: at most 79 characters, cut at a
// NUL, without trailing blanks and control characters. The system writes
// either number as 8 lower-case hexadecimal digits and a line feed.
//
// Paths are taken as the expansion gives them, with backslashes, and are
// never expanded again. Failures give nullopt and the fatal text that the caller reports,
// so that a caller holding a lock can release it first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvl::support {

// The zone number of the zone number file: its first line, which must be a
// plain name (it becomes a directory under $KVLTMP).
std::optional<std::string> read_zone_number(const std::string& path, std::string& failure);

// The counter's value from the start of a line: blanks, an optional 0x, then
// hexadecimal digits of either case; 0 without digits; ffffffff at most.
std::uint32_t read_counter_value(std::string_view line);

// Numbers the zone: the number of the zone number file when it exists
// (another program numbered the zone meanwhile); otherwise the counter's
// value plus 1 (modulo 2^32), written over the first 9 bytes of the counter
// file (the rest stays) and into a new zone number file. The caller holds
// the counter's lock.
std::optional<std::string> number_zone(const std::string& counter, const std::string& zone_file,
                                       std::string& failure);

// The existence test of the zone number file (wildcards of the existence
// test allowed, no expansion).
bool zone_file_exists(const std::string& zone_file);

}  // namespace kvl::support
