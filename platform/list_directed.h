// List-directed records: values separated by blanks or commas.
//
// Writing: each record begins with one blank; the values follow separated by
// one blank; integers in decimal, reals in a form that reads back to the
// same value (9 significant digits for a float, 17 for a double: fixed
// notation from 0.1 up to 10^digits, else d.ddddE+xx), texts as they are.
//
// Reading: each read starts at the next record and goes on over as many
// records as it needs; what is left of the last record read is skipped.
// Values are separated by blanks, tabs or one comma with blanks around it;
// "r*c" stands for r times the value c and "r*" for r null values; a null
// value (an empty place between commas) leaves its variable as it was; a
// "/" ends the read, leaving the remaining variables as they were. Reals
// take E, D or Q exponents; an integer variable takes only an integer (a
// real there is an error).
#pragma once

#include <span>

#include "platform/record_items.h"

namespace kvl::platform {

// Builds one list-directed record (without line end) in `line`.
void list_write(std::span<const OutItem> values, LineBuffer& line);

// Reads the variables (integers, floats, doubles; arrays element by
// element). Statuses: kOk; kEndOfFile when the records ran out before every
// variable had its value (those read keep theirs); kBadSyntax for a value
// that does not suit its variable; kWrongType for a text variable; or the
// source's error.
int list_read(std::span<const InItem> vars, RecordSource& source);

}  // namespace kvl::platform
