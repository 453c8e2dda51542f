/*
 * Maps status codes to fixed English texts through a single switch.
 */
#include "platform/status.h"

namespace kvl::platform {

// The texts are string literals: they stay valid for the whole run and must not be freed. The
// parameter is a plain int, so a new Status needs its own case here to get a text.
const char* status_text(int status) {
  switch (status) {
    case kOk: return "success";
    case kNoUnit: return "unit unknown";
    case kNotOpen: return "unit not open";
    case kWrongUse: return "wrong use";
    case kAlreadyOpen: return "unit already open";
    case kCannotOpen: return "file cannot be opened, created or deleted";
    case kCannotCreate: return "file cannot be created";
    case kEndOfFile: return "end of file or record out of range";
    case kReadShort: return "read cut short";
    case kWriteShort: return "write cut short";
    case kNotFb: return "not an fb file";
    case kBadSyntax: return "bad descriptor or syntax";
    case kTooLong: return "too long";
    case kWrongType: return "wrong item type or descriptor";
    case kPastEnd: return "past the end of the record";
    case kNoMemory: return "memory exhausted";
    case kNameTooLong: return "name too long";
    case kUndefinedName: return "undefined name replaced";
    case kQuestionInName: return "'?' in the last component of a name";
    // Catches positive values such as 214 and gaps such as -24, so the result is never null.
    default: return "unknown status";
  }
}

}  // namespace kvl::platform
