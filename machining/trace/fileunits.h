// File units: free unit numbers, the sequential opens of the numeric code,
// the existence test and the names of a tool's files.
//
// Every name goes through the file-name expansion ($NAME, ?NAME lists).
// A name whose expansion fails (an undefined name -43, a result too long
// -32, a name too long -42, a bad reference) is never opened, created or
// deleted: the caller gets the expansion's status, or the stop that a
// negative open mode asks for. A name that expands but names no file is
// the normal "not there yet" (-21 in the expansion's terms).
//
// Open modes of opensq: 1 read an existing file from its start; 2 write a
// new file (an existing one is deleted first); 3 append (created when
// missing, otherwise positioned after its last record). A negative mode is
// the same mode with a fatal stop instead of a returned error. Errors: 0
// done; 1 the open failed (modes 2 and 3 also for a blank name); 2 the
// existing file could not be deleted; 3 no such file (mode 1, also for a
// blank name); 4 positioning at the end failed; 5 rewinding failed; or the
// negative status of a failed expansion.
//
// Units are the numbered units of platform/units.h; 1 and 2 are never
// handed out.
#pragma once

#include "platform/text.h"

namespace kvl::machining {

inline constexpr int kNameWork = 200;  // expanded names are built in 200 characters

// The open modes of opensq (negated: stop on failure).
inline constexpr int kModeRead = 1;
inline constexpr int kModeNew = 2;
inline constexpr int kModeAppend = 3;

// The first unit from 3 upwards that is not open; -1 when none is free.
int iulibre();

// Opens a formatted sequential file on the unit (modes above). With a
// positive mode the unit is left closed when error is not 0.
void opensq(const int& unit, platform::CFText name, const int& mode, int& error);
// The same as opensq.
void ouvsq(const int& unit, platform::CFText name, const int& mode, int& error);

// Opens an unformatted sequential file. Mode 2 deletes the file and creates
// it anew; any other mode opens an existing file at its start. Status 0 when
// the unit is open; -21, with nothing opened, when a mode other than 2 finds
// no file; the expansion's status when it fails. Any other failure of the
// open stops the run (fatal, routine "opennf").
void opennf(const int& unit, platform::CFText name, const int& mode, int& status);

// 1 when the expanded name matches a file (wildcards count), else 0 (an
// undefined name counts as missing).
void existf(platform::CFText name, int& result);

// A tool's file name: "$KVLZONE/outil" + tool + ("." + sub-number when it is
// not 0) + extension, or "$TMP/outil" + extension for tool number 0 (tool =
// number mod 10000, sub-number = number / 10000), expanded and left-justified
// into the result. In the contchain variant the whole number is the tool and
// every number below 1 gives the $TMP form. When the expansion fails or the
// name does not fit the result, the result is blank.
void nomoutil(const int& number, platform::FText result, platform::CFText extension);
// The same with a status: 0 when the name was built (the file may not exist
// yet), the expansion's status, or -32 when the name does not fit.
void nomoutil(const int& number, platform::FText result, platform::CFText extension, int& status);

// Expands a file name (search lists included) into the result, telling a
// failed expansion apart from a missing file: 0 the file exists, -21 it does
// not (a list name gets the candidate in the list's first directory), any
// other status the expansion failed.
int expand_file_name(platform::CFText name, platform::FText result);

}  // namespace kvl::machining
