// Numbers as the record I/O writes and reads them: fixed fields with edit
// descriptors (Iw, Fw.d, Ew.d), the list-directed form of reals, and the
// parsing of numeric fields and values. Decimal rounding works on the exact
// binary value and takes ties away from zero. No locale is involved.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvl::platform {

// Iw: `v` right-justified in `w` columns; w asterisks when it does not fit.
void put_integer_field(char* out, int w, std::int64_t v);

// Fw.d. `is_float` says that `v` holds a single-precision value (it takes the
// fast exact path). A value below zero keeps its minus sign even when it
// rounds to zero, and so does -0.0 ("-0.000"). The leading "0" before the point
// is dropped when only that makes the field fit; otherwise a field that does
// not fit is w asterisks.
void put_fixed_field(char* out, int w, int d, double v, bool is_float);

// Ew.d: a "0." mantissa of d digits and an exponent "E+dd", or "+ddd" for
// three digits; -0.0 keeps its sign; w asterisks when it does not fit.
void put_exponent_field(char* out, int w, int d, double v);

// Longest list-directed real (sign, 17 digits, point, exponent).
inline constexpr int kListRealMax = 32;

// The list-directed form of a real with `sig` significant digits (9 for a
// float, 17 for a double): fixed notation from 0.1 to 10^sig, otherwise
// d.dddE+xx. Reads back to the same value. Returns the length written.
int put_list_real(char* out, double v, int sig);

// Integer in decimal without blanks; returns the length (at most 20).
int put_integer(char* out, std::int64_t v);

// Parses a whole list-directed integer value: an optional sign and digits.
bool parse_list_integer(std::string_view s, std::int32_t& out);

// Parses a whole real value: sign, digits with an optional point, an
// optional exponent (E, D or Q, or a sign alone), or Inf/Infinity/NaN.
// With `implied_decimals` > 0 and no point in the text, the value is scaled
// by 10^-implied_decimals (the rule of Fw.d input). Blanks must be gone.
bool parse_real(std::string_view s, double& out, int implied_decimals = 0);
bool parse_real(std::string_view s, float& out, int implied_decimals = 0);

// Parses a plain decimal ("-12.346") at the start of [p, end) when its
// digits make an integer below 2^53 and it has at most 22 decimals (every
// decimal of up to 15 significant digits), correctly rounded; returns the
// end of the number, or nullptr when the text does not start with such a
// number (parse_real then decides).
const char* scan_plain_decimal(const char* p, const char* end, float& out);
const char* scan_plain_decimal(const char* p, const char* end, double& out);

}  // namespace kvl::platform
