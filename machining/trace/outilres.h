// Toolpath result files: a text file of points, one a line, each with its
// move code (-1001 rapid, -1002 descending feed, -1003 cut, -1004 block
// marker at 99999). Tool N's file is $KVLZONE/outil<N>.res; the programs
// write work files of the same layout under other names.
//
// Lines end with CR LF:
//   header  (F10.2,2I10,I6) from two items: the value, then the count,
//           exactly 20 characters ("      2.50         0");
//   point   (3F10.3,I6) when z < 90000 and x, y, z > -10000, otherwise
//           (3F10.2,I6) for the whole line, 36 characters; a value too
//           wide for its field is 10 asterisks.
//
// The unit is chosen by the caller (as a rule from iulibre) and closed by
// the caller; nothing here closes a result unit that it opened with
// success.
#pragma once

#include "platform/text.h"

namespace kvl::machining {

// Creates the file anew on the unit and writes the header line. A file that
// cannot be opened or written stops the run (fatal, routine "opensq" or
// "crfres").
void crfres(const int& unit, platform::CFText name, const int& count, const float& value);
// crfres on tool N's result file.
void crfresn(const int& unit, const int& tool, const int& count, const float& value);
// Writes one point line; a failed write stops the run (fatal, routine
// "ecores", "Error writing to file on unit %").
void ecores(const int& unit, const float& x, const float& y, const float& z, const int& code);

// Opens the file for reading and reads its header line (the value, then the
// count). A missing file or an unreadable header gives count -1 and value
// -1.0 and leaves the unit closed; nothing stops.
void ouvres(const int& unit, platform::CFText name, int& count, float& value);
void ouvresn(const int& unit, const int& tool, int& count, float& value);

inline constexpr int kPointRead = 0;
inline constexpr int kPointEnd = 1;    // end of the file
inline constexpr int kPointBroken = 2;  // a line that does not read as x, y, z, code
// Reads the next point line; the outputs change only when status is 0.
void lipres(const int& unit, float& x, float& y, float& z, int& code, int& status);

}  // namespace kvl::machining
