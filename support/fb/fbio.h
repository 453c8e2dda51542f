// fb record I/O: beginning, writing and reading records on an open unit, and
// the typed put and get that fill or consume the current unit's record item
// by item.
//
// A record-level entry makes its unit current, registers the caller's status
// variable and, when it runs to its end, writes the unit's kept status there:
// a failure stays reported by every later record-level entry until the unit
// is opened anew. The puts and gets act on the current unit; a failure is
// kept and written to the registered status variable, and is also returned.
// A failed put or get stores nothing and leaves the cursor where it was.
// With no current unit (or a closed one) they give -12.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "support/fb/fbunit.h"

namespace kvl::support {

// Begins the next record of a unit opened in mode 2 or 3 (sequential: at the
// end of the file; direct: the record after the one in the buffer).
void fbwrite(const int& unit, int& status);
// Begins record n (0 = record 0) of a direct unit opened in mode 2 or 3;
// records between the end and n are written as template records.
void fbwrited(const int& unit, const int& n, int& status);
// Reads the next record into the unit's buffer (-23 at the end).
void fbread(const int& unit, int& status);
// Reads record n (0 = record 0) of a direct unit.
void fbreadd(const int& unit, const int& n, int& status);
// Writes the begun record: 0, -26, -31 or -32.
int fb_flush(FbUnit& u);

// Typed put and get: one item, or n items from an array.
int fbputl(const std::int32_t& value);  // logical: its lowest bit
int fbputw(const std::int16_t& value);
int fbputi(const std::int32_t& value);
int fbputr(const float& value);
int fbputd(const double& value);
int fbputc(platform::CFText text);   // one C: the first character
int fbputln(const int& n, const std::int32_t* values);
int fbputwn(const int& n, const std::int16_t* values);
int fbputin(const int& n, const std::int32_t* values);
int fbputrn(const int& n, const float* values);
int fbputdn(const int& n, const double* values);
int fbputcn(platform::CFText text);  // every character, trailing blanks included
// One S item: the length byte and the text without its trailing blanks
// (a text longer than 255 characters is -32).
int fbputs(platform::CFText text);

int fbgetl(std::int32_t& value);  // 1 or 0
int fbgetw(std::int16_t& value);
int fbgeti(std::int32_t& value);
int fbgetr(float& value);
int fbgetd(double& value);
int fbgetc(platform::FText text);  // into the first position, the rest untouched
int fbgetln(const int& n, std::int32_t* values);
int fbgetwn(const int& n, std::int16_t* values);
int fbgetin(const int& n, std::int32_t* values);
int fbgetrn(const int& n, float* values);
int fbgetdn(const int& n, double* values);
int fbgetcn(platform::FText text);  // fills the whole text
// One S item into the text, padded with blanks; a stored text longer than
// the caller's gives its first characters and -32 (the item is passed).
int fbgets(platform::FText text);

}  // namespace kvl::support
