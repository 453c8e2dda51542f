// The fb record file format: the 160-byte header shared by sequential and
// direct files, the record descriptor runs ("%03d%c "), item widths, the
// template values of unset items and the byte order rules.
//
// Byte order: a file starting with the bytes "KRVL" is little-endian; one
// starting with "LVRK" is big-endian (a byte-swapped file). Encoding and
// decoding never depend on the host's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvl::support {

inline constexpr int kFbHeaderSize = 160;
inline constexpr int kFbFirstRecord = 160;     // first frame of a sequential file
inline constexpr int kFbRecordZeroSize = 128;  // the free block of a direct file
inline constexpr int kFbMaxRuns = 12;
inline constexpr int kFbRunWidth = 5;          // "%03d%c "
inline constexpr int kFbMaxRunCount = 999;
inline constexpr int kFbMaxDescriptor = 63;    // descriptor text, without its NUL
inline constexpr int kFbMaxRecord = 32767;     // record (descriptor included) bytes
inline constexpr int kFbHeaderTextSize = 128;

inline constexpr unsigned char kFbKindDirect = 0;
inline constexpr unsigned char kFbKindSequential = 1;

// Header in host form. The six words are the only fields subject to the
// file's byte order; the text and the trailing bytes are bytes.
struct FbHeader {
  std::int32_t magic = 0;
  std::int32_t reserved4 = -1;
  std::int32_t last = 0;   // sequential: frame of the last record; direct: end of records
  std::int32_t first = 0;  // sequential: first record (160); direct: record 0 (R0)
  std::int32_t count = 0;  // records (direct: record 0 not counted)
  std::int32_t reserved20 = 0;
  unsigned char text[kFbHeaderTextSize] = {};
  unsigned char byte152 = 1;
  unsigned char byte153 = 1;
  unsigned char kind = kFbKindSequential;
  unsigned char descriptor_flag = 1;
  unsigned char end_flag = 0;  // 1: last closed by the end-of-program sweep
  unsigned char reserved157[3] = {};
};

// The magic word's value: the bytes "KRVL" read little-endian.
inline constexpr std::int32_t kFbMagic = 0x4C56524B;

// A new header of the given kind with every word set as a new file has it.
FbHeader fb_new_header(unsigned char kind, std::int32_t first, std::int32_t last);

// Writes the header's 160 bytes in the file's order (big-endian when swapped).
void fb_encode_header(const FbHeader& h, bool swapped, unsigned char* out);

// True when the four bytes are the magic in either order ("KRVL", "LVRK").
bool fb_is_magic(const unsigned char* p);

// Reads 160 bytes: 0 and the file's order, or -27 when the magic is neither
// "KRVL" nor "LVRK" or the kind byte is neither 0 nor 1.
int fb_decode_header(const unsigned char* in, FbHeader& h, bool& swapped);

// Byte order helpers: little-endian, or big-endian when swapped.
void fb_store16(unsigned char* p, std::uint16_t v, bool swapped);
void fb_store32(unsigned char* p, std::uint32_t v, bool swapped);
void fb_store64(unsigned char* p, std::uint64_t v, bool swapped);
std::uint16_t fb_load16(const unsigned char* p, bool swapped);
std::uint32_t fb_load32(const unsigned char* p, bool swapped);
std::uint64_t fb_load64(const unsigned char* p, bool swapped);

// Record bytes of one item of the letter (L C W I R D), 0 for any other.
// S items have no fixed width.
int fb_item_width(char letter);

// Appends the run "%03d%c " (count 0 to 999) to the text.
void fb_append_run(std::string& text, int count, char letter);

// One run of a descriptor text: three digits, a letter and a blank.
// Returns false when the five characters at `p` are not such a run.
bool fb_parse_run(const char* p, int& count, char& letter);

// The direct-file descriptor input ("15R", "2I, 3R"): items of an optional
// count of one to three digits and a letter of "LCWIRD", separated by any
// blanks and commas; neighbouring items of one letter are added together.
// Returns 0 with the normal run text and the record length, or -31 for a
// count of more than three digits or of 0, another letter, more than 12
// runs, a merged count above 999, an empty input or a record above 32767
// bytes.
int fb_normalise_direct(std::string_view input, std::string& normal, int& record_length);

// Bit patterns of the unset items.
inline constexpr std::int16_t kFbUnsetW = 32767;
inline constexpr std::int32_t kFbUnsetI = 2147483647;
inline constexpr std::uint32_t kFbUnsetRBits = 0x7F7FFFFFu;
inline constexpr std::uint64_t kFbUnsetDBits = 0x7FEFFFFFFFFFFFFFull;

// Writes the template item of the letter (L true, C '*', W 32767,
// I 2147483647, R and D the largest values) at `p` in the file's order.
void fb_store_unset(unsigned char* p, char letter, bool swapped);

}  // namespace kvl::support
