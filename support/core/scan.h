// Reading of small text files as the C run-time reads them: lines taken in
// pieces of a fixed buffer size, numbers converted with the rules of "%f"
// and "%d" in the C locale, whatever the process's locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace kvl::support {

// The next piece of a line, as a line read into a buffer of `size` bytes
// takes it: at most size - 1 characters, up to and including the line feed.
// The rest of a longer line is the next piece. The piece ends at its first
// NUL byte. False at end of file (or on a read error) with nothing read.
bool read_line_piece(platform::Stream& in, std::string& piece, int size);

// One "%f" conversion at `pos`: leading white space, a sign, a decimal or
// hexadecimal number, "inf", "infinity" or "nan". An exponent letter without
// digits is taken and ignored. Out-of-range values become infinity or zero.
// On success `pos` moves past the characters taken; on failure nothing changes.
bool scan_float(std::string_view text, std::size_t& pos, float& out);

// One "%d" conversion: leading white space, a sign, decimal digits; a value
// beyond the int range saturates.
bool scan_int(std::string_view text, std::size_t& pos, int& out);

// "%f%f...": up to n floats from the start of the text, stopping at the first
// that cannot be read. Returns the number read; out[k] is written only for
// those.
int scan_floats(std::string_view text, float* out, int n);

}  // namespace kvl::support
