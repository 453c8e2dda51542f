// Statuses of the support library. 0 is success; failures are negative and
// grouped by tens. Some codes carry a narrower meaning in one module; those
// are noted beside the code.
#pragma once

namespace kvl::platform {

enum Status : int {
  kOk = 0,
  // Units and open modes.
  kNoUnit = -11,          // unit unknown: 0 or less, no free unit, no table room
  kNotOpen = -12,         // unit not open; also: close of a unit not open, a line
                          // stream that cannot be opened (modes other than 2), a
                          // file listing that is not open or used up
  kWrongUse = -13,        // name too long, bad mode, wrong kind of file or unit
  kAlreadyOpen = -14,     // unit already open
  // Files and records.
  kCannotOpen = -21,      // file cannot be opened, created or deleted; not found
  kCannotCreate = -22,    // line stream: the file cannot be created
  kEndOfFile = -23,       // end of file or record number out of range
  kReadShort = -25,       // read cut short
  kWriteShort = -26,      // write cut short
  kNotFb = -27,           // not an fb file
  // Syntax, descriptors and types.
  kBadSyntax = -31,       // descriptor too long or bad descriptor input; syntax error
  kTooLong = -32,         // result or item does not fit
  kWrongType = -33,       // item letter or descriptor differs
  kPastEnd = -34,         // past the end of the record
  // Memory and limits.
  kNoMemory = -41,        // memory exhausted
  kNameTooLong = -42,     // text or name too long for its buffer
  kUndefinedName = -43,   // an undefined name was replaced (the text is produced)
  kQuestionInName = -44,  // a "?" in the last component of a name
};

// Statuses of the in-memory copies of the information files.
inline constexpr int kMemoryCopyStatusA = 214;
inline constexpr int kMemoryCopyStatusB = 233;

// A short English meaning of a status, for traces and test messages.
const char* status_text(int status);

}  // namespace kvl::platform
