// Unformatted sequential files for tests, built from readable tables of
// records: 0x4B, each record as blocks [L, data, L] (129 for a full block
// that goes on), 0x82 at the end; words little-endian. Written here on its
// own, apart from the product's writer, so that each checks the other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvl::testing {

// One 32-bit word of a record: an integer or a float.
struct Word {
  Word(int v) : bits(static_cast<std::uint32_t>(v)) {}
  Word(float v);
  Word(double v) : Word(static_cast<float>(v)) {}
  std::uint32_t bits;
};
using Record = std::vector<Word>;

// The framing of one record of raw bytes.
std::string framed_record_bytes(std::string_view data);
// The framing of one record of words.
std::string framed_record(const Record& record);
// A whole file: 0x4B, the records, and 0x82 unless `end_byte` is false.
std::string framed_file(const std::vector<Record>& records, bool end_byte = true);

// Writes framed_file(records) to `path`; throws when it cannot.
void write_framed_file(const std::string& path, const std::vector<Record>& records, bool end_byte = true);

// Decodes a framed file into its records as raw 32-bit words (a record's
// trailing bytes that make no whole word are dropped); throws on a broken
// framing.
std::vector<std::vector<std::uint32_t>> read_framed_words(std::string_view bytes);

// The bits of a float, for comparing words.
std::uint32_t float_bits(float v);

}  // namespace kvl::testing
