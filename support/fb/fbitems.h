// Item-level checks of the fb layer shared by the typed put and get and the
// typed record lists: room for items at the cursor of a unit's record, and
// the encoding of values in the file's byte order.
#pragma once

#include <bit>
#include <cstdint>

#include "support/fb/fbformat.h"
#include "support/fb/fbunit.h"

namespace kvl::support::fb {

// Room for `count` items of `letter` taking `bytes` bytes at the cursor of
// the record being written: checks the descriptor (sequential records build
// it run by run; fixed records follow the file's), the record limits and
// grows a growing record's buffer. 0 and the address, or the status; the
// unit is unchanged on failure. The caller stores the bytes and moves the
// cursor.
int put_room(FbUnit& u, char letter, std::int64_t count, std::int64_t bytes, unsigned char*& at);

// The same for a get: `bytes` is the size of the items; for an S item pass
// -1: the length byte is read and the size is 1 + n. 0 and the address, or
// the status; the unit is unchanged on failure.
int get_room(FbUnit& u, char letter, std::int64_t count, std::int64_t& bytes,
             const unsigned char*& at);

// The current unit when it is open, else none.
FbUnit* current();

// Values in the file's order.
inline void store(unsigned char* p, std::int16_t v, bool sw) { fb_store16(p, static_cast<std::uint16_t>(v), sw); }
inline void store(unsigned char* p, std::int32_t v, bool sw) { fb_store32(p, static_cast<std::uint32_t>(v), sw); }
inline void store(unsigned char* p, float v, bool sw) { fb_store32(p, std::bit_cast<std::uint32_t>(v), sw); }
inline void store(unsigned char* p, double v, bool sw) { fb_store64(p, std::bit_cast<std::uint64_t>(v), sw); }
inline void load(const unsigned char* p, std::int16_t& v, bool sw) { v = static_cast<std::int16_t>(fb_load16(p, sw)); }
inline void load(const unsigned char* p, std::int32_t& v, bool sw) { v = static_cast<std::int32_t>(fb_load32(p, sw)); }
inline void load(const unsigned char* p, float& v, bool sw) { v = std::bit_cast<float>(fb_load32(p, sw)); }
inline void load(const unsigned char* p, double& v, bool sw) { v = std::bit_cast<double>(fb_load64(p, sw)); }

}  // namespace kvl::support::fb
