/*
 * Converts between the bytes of an fb file and host values, and between descriptor text and runs.
 * The load and store helpers work by shifts, with one flag choosing big-endian, and the header,
 * through its magic, tells a reader which order the file uses. Direct descriptors are parsed into
 * merged runs, written back as fixed-width text and measured with fb_item_width.
 */
#include "support/fb/fbformat.h"

#include <cstring>
#include <vector>

#include "platform/status.h"

namespace kvl::support {

using platform::kBadSyntax;
using platform::kNotFb;

void fb_store16(unsigned char* p, std::uint16_t v, bool swapped) {
  if (swapped) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
  } else {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
  }
}

void fb_store32(unsigned char* p, std::uint32_t v, bool swapped) {
  // i counts from the lowest byte, which goes to p[0], or to p[3] when swapped. The value
  // 0x4C56524B becomes 4B 52 56 4C, or 4C 56 52 4B when swapped.
  for (int i = 0; i < 4; ++i) p[swapped ? 3 - i : i] = static_cast<unsigned char>(v >> (8 * i));
}

void fb_store64(unsigned char* p, std::uint64_t v, bool swapped) {
  for (int i = 0; i < 8; ++i) p[swapped ? 7 - i : i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint16_t fb_load16(const unsigned char* p, bool swapped) {
  return swapped ? static_cast<std::uint16_t>((p[0] << 8) | p[1])
                 : static_cast<std::uint16_t>((p[1] << 8) | p[0]);
}

std::uint32_t fb_load32(const unsigned char* p, bool swapped) {
  std::uint32_t v = 0;
  // The cast comes before the shift because a byte promotes to int, where a shift by 24 could
  // reach the sign bit.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[swapped ? 3 - i : i]) << (8 * i);
  return v;
}

std::uint64_t fb_load64(const unsigned char* p, bool swapped) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[swapped ? 7 - i : i]) << (8 * i);
  return v;
}

FbHeader fb_new_header(unsigned char kind, std::int32_t first, std::int32_t last) {
  // The text, the flags and the trailing bytes keep the defaults of FbHeader.
  FbHeader h;
  h.magic = kFbMagic;
  h.reserved4 = -1;
  h.last = last;
  h.first = first;
  h.count = 0;
  h.reserved20 = 0;
  h.kind = kind;
  return h;
}

void fb_encode_header(const FbHeader& h, bool swapped, unsigned char* out) {
  // The order of this list is the file layout and must match the list in fb_decode_header. The
  // magic goes through the same byte order as the other words, which is what makes a swapped file
  // start with "LVRK".
  const std::int32_t words[6] = {h.magic, h.reserved4, h.last, h.first, h.count, h.reserved20};
  for (int i = 0; i < 6; ++i) fb_store32(out + 4 * i, static_cast<std::uint32_t>(words[i]), swapped);
  // The words fill bytes 0 to 23, the text 24 to 151, the single bytes 152 to 156 and the reserved
  // ones 157 to 159.
  std::memcpy(out + 24, h.text, kFbHeaderTextSize);
  out[152] = h.byte152;
  out[153] = h.byte153;
  out[154] = h.kind;
  out[155] = h.descriptor_flag;
  out[156] = h.end_flag;
  std::memcpy(out + 157, h.reserved157, 3);
}

bool fb_is_magic(const unsigned char* p) {
  return std::memcmp(p, "KRVL", 4) == 0 || std::memcmp(p, "LVRK", 4) == 0;
}

int fb_decode_header(const unsigned char* in, FbHeader& h, bool& swapped) {
  // With a wrong magic neither output is touched; with a wrong kind, found at the end, both have
  // already been filled in.
  if (!fb_is_magic(in)) return kNotFb;
  swapped = std::memcmp(in, "LVRK", 4) == 0;
  std::int32_t* words[6] = {&h.magic, &h.reserved4, &h.last, &h.first, &h.count, &h.reserved20};
  // Loading in the detected order makes the magic equal kFbMagic for either kind of file.
  for (int i = 0; i < 6; ++i) *words[i] = static_cast<std::int32_t>(fb_load32(in + 4 * i, swapped));
  std::memcpy(h.text, in + 24, kFbHeaderTextSize);
  h.byte152 = in[152];
  h.byte153 = in[153];
  h.kind = in[154];
  h.descriptor_flag = in[155];
  h.end_flag = in[156];
  std::memcpy(h.reserved157, in + 157, 3);
  if (h.kind != kFbKindDirect && h.kind != kFbKindSequential) return kNotFb;
  return 0;
}

int fb_item_width(char letter) {
  switch (letter) {
    case 'L':
    case 'C': return 1;
    case 'W': return 2;
    case 'I':
    case 'R': return 4;
    case 'D': return 8;
    default: return 0;
  }
}

void fb_append_run(std::string& text, int count, char letter) {
  // Each digit is taken modulo 10, so a count above 999 would lose its thousands. A count of 12
  // with letter R gives "012R ".
  const char run[kFbRunWidth] = {static_cast<char>('0' + count / 100 % 10),
                                 static_cast<char>('0' + count / 10 % 10),
                                 static_cast<char>('0' + count % 10), letter, ' '};
  text.append(run, kFbRunWidth);
}

bool fb_parse_run(const char* p, int& count, char& letter) {
  for (int i = 0; i < 3; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  // The fifth character is looked at before the fourth, so five bytes must be readable at p. The
  // letter is not checked against the known ones, and the outputs are set only on success.
  if (p[4] != ' ' || p[3] == ' ' || p[3] == '\0') return false;
  count = (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
  letter = p[3];
  return true;
}

// Works in two passes: the input becomes a list of runs, then the list becomes text and a length.
// "2I, 3R" gives "002I 003R " and 2 * 4 + 3 * 4 = 20 bytes, while "I,2I" merges into "003I ".
int fb_normalise_direct(std::string_view input, std::string& normal, int& record_length) {
  struct Run {
    char letter;
    int count;
  };
  std::vector<Run> runs;
  std::size_t i = 0;
  const auto separator = [](char c) { return c == ' ' || c == ','; };
  while (true) {
    while (i < input.size() && separator(input[i])) ++i;
    if (i == input.size()) break;
    int digits = 0;
    int count = 0;
    while (i < input.size() && input[i] >= '0' && input[i] <= '9') {
      // Digits are counted, not the value, so leading zeros use up the three places and "0015R" is
      // refused.
      if (++digits > 3) return kBadSyntax;
      count = count * 10 + (input[i] - '0');
      ++i;
    }
    if (digits == 0) count = 1;
    // Refuses a count of 0 and a count at the end of the input with no letter after it.
    if (count == 0 || i == input.size()) return kBadSyntax;
    const char letter = input[i++];
    // A blank between count and letter ends up here as the letter, so "2 I" is refused.
    if (std::string_view("LCWIRD").find(letter) == std::string_view::npos) return kBadSyntax;
    if (!runs.empty() && runs.back().letter == letter) {
      runs.back().count += count;
      if (runs.back().count > kFbMaxRunCount) return kBadSyntax;
    } else {
      // The limit holds for merged runs, not for input items. Twelve runs of 5 characters make 60,
      // which stays within kFbMaxDescriptor.
      if (static_cast<int>(runs.size()) == kFbMaxRuns) return kBadSyntax;
      runs.push_back({letter, count});
    }
  }
  if (runs.empty()) return kBadSyntax;
  normal.clear();
  int length = 0;
  for (const Run& r : runs) {
    fb_append_run(normal, r.count, r.letter);
    // With at most 12 runs of 999 items of 8 bytes the sum stays below 100000, so int cannot
    // overflow before the check below.
    length += r.count * fb_item_width(r.letter);
  }
  // By this point normal has been replaced, while record_length is still unchanged; the earlier
  // refusals leave both alone.
  if (length > kFbMaxRecord) return kBadSyntax;
  record_length = length;
  return 0;
}

// Writes exactly fb_item_width bytes, and nothing for an unknown letter. R and D are stored as bit
// patterns, so no floating-point conversion can alter them.
void fb_store_unset(unsigned char* p, char letter, bool swapped) {
  switch (letter) {
    case 'L': p[0] = 1; break;
    case 'C': p[0] = '*'; break;
    case 'W': fb_store16(p, static_cast<std::uint16_t>(kFbUnsetW), swapped); break;
    case 'I': fb_store32(p, static_cast<std::uint32_t>(kFbUnsetI), swapped); break;
    case 'R': fb_store32(p, kFbUnsetRBits, swapped); break;
    case 'D': fb_store64(p, kFbUnsetDBits, swapped); break;
    default: break;
  }
}

}  // namespace kvl::support
