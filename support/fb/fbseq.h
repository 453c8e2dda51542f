// Typed record lists on sequential fb files: random access by record
// number, reading a record into caller variables after checking its
// descriptor, writing caller values as a new last record or over a record
// in place, and the payload room of a record.
//
// An item list is a text of items separated by blanks or commas, each a
// count (none or 0 means 1) and a letter of "LCIWRDS"; its normal form is
// the run form "%03d%c " ("1C,2C 1S" becomes "001C 002C 001S "). Neighbouring
// items of one letter are not merged. Every element of the list takes one
// caller variable, in order, whose type must suit the letter: L and I a
// 32-bit integer, C a character, W a 16-bit integer, R a float, D a double,
// S a text.
//
// S elements: a put stores the length byte n (the text's length less its
// trailing 0x01 characters, the first character always counting) and then
// every byte of the text, padding included; a get takes n characters and a
// NUL into an area of known size.
//
// Every operation makes its unit current. Failures are written to the
// status and kept as the unit's last status; the operations do not report
// an earlier kept status.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kvl::support {

enum class SeqType { int32, character, int16, real, real64, text };

// One caller variable a get fills.
struct SeqOut {
  SeqType type;
  void* p;
  int size;  // text: the area's bytes (n characters and a NUL must fit)
};

// One value a put stores.
struct SeqIn {
  SeqType type;
  const void* p;
  int size;  // text: the text's bytes
};

namespace seq {
inline SeqOut out(std::int32_t& v) { return {SeqType::int32, &v, 4}; }
inline SeqOut out(char& v) { return {SeqType::character, &v, 1}; }
inline SeqOut out(std::int16_t& v) { return {SeqType::int16, &v, 2}; }
inline SeqOut out(float& v) { return {SeqType::real, &v, 4}; }
inline SeqOut out(double& v) { return {SeqType::real64, &v, 8}; }
inline SeqOut out_text(char* area, int size) { return {SeqType::text, area, size}; }

inline SeqIn in(const std::int32_t& v) { return {SeqType::int32, &v, 4}; }
inline SeqIn in(const char& v) { return {SeqType::character, &v, 1}; }
inline SeqIn in(const std::int16_t& v) { return {SeqType::int16, &v, 2}; }
inline SeqIn in(const float& v) { return {SeqType::real, &v, 4}; }
inline SeqIn in(const double& v) { return {SeqType::real64, &v, 8}; }
inline SeqIn in_text(std::string_view text) {
  return {SeqType::text, text.data(), static_cast<int>(text.size())};
}
}  // namespace seq

// Normalises an item list: 0, -31 (a piece that is not a count and a letter
// of "LCIWRDS", or a count above 999) or -32 (more than 64 characters).
int seqdesc(std::string_view list, std::string& normal);

// Positions the unit on the frame of record n. n = count + 1 (the end)
// succeeds with record length 0; beyond it, -23.
void seqpos(const int& unit, const int& n, int& status);

// Reads record n into the variables. The list must equal the stored
// descriptor exactly (-31 otherwise, so callers pass the normal form). The
// unit is left after record n.
void seqget(const int& unit, const int& n, std::string_view list, int& status,
            std::span<const SeqOut> vars);

// Positions the unit after its last record, ready to append.
void seqfin(const int& unit, int& status);

// Writes the values: n > 0 rewrites record n in place (its descriptor must
// have the same length, -33; the data must fit its room, -32; its frame and
// the file's header stay as they are), n <= 0 appends and returns the new
// record's number in n.
void seqput(const int& unit, int& n, std::string_view list, int& status,
            std::span<const SeqIn> values);

// Payload room of record n: body length - descriptor length - 4, or a
// negative status. The unit is left on record n's frame.
void seqtaille(const int& unit, const int& n, int& size);

}  // namespace kvl::support
