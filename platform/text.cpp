/*
 * Trims, pads and copies fixed-length character fields that carry a length instead of a
 * terminator, and converts them to and from NUL-terminated strings. Copies cut what does not fit
 * and fill the rest with blanks.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace kvl::platform {

// Strips trailing bytes from low to 32. For "AB", a tab and a blank, low 0 gives 2, while low 32
// stops at the tab and gives 3.
int trimmed_length_from(const char* data, int len, unsigned char low) {
  if (data == nullptr || len <= 0) return 0;
  while (len > 0) {
    const auto c = static_cast<unsigned char>(data[len - 1]);
    if (c > 32 || c < low) break;
    --len;
  }
  return len;
}

int trimmed_length(const char* data, int len) { return trimmed_length_from(data, len, 0); }

int blank_trimmed_length(const char* data, int len) {
  if (data == nullptr || len <= 0) return 0;
  while (len > 0 && data[len - 1] == ' ') --len;
  return len;
}

void pad(FText t, int from) {
  if (t.data == nullptr || from >= t.len) return;
  if (from < 0) from = 0;
  std::memset(t.data + from, ' ', static_cast<std::size_t>(t.len - from));
}

int copy(FText dst, std::string_view src) {
  if (dst.data == nullptr || dst.len <= 0) return 0;
  const int n = static_cast<int>(std::min<std::size_t>(src.size(), static_cast<std::size_t>(dst.len)));
  // memmove, because src may lie inside dst.
  if (n > 0) std::memmove(dst.data, src.data(), static_cast<std::size_t>(n));
  pad(dst, n);
  return n;
}

bool copy_checked(FText dst, std::string_view src) {
  const int n = copy(dst, src);
  // Cut trailing blanks count as a loss too.
  return static_cast<std::size_t>(n) == src.size();
}

int to_cstring(CFText src, char* dst, std::size_t size) {
  if (dst == nullptr || size == 0) return 0;
  // One byte is kept for the NUL: "ABCDE" into size 4 stores "ABC" and returns 3.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(trimmed_length(src)), size - 1);
  if (n > 0) std::memmove(dst, src.data, n);
  dst[n] = '\0';
  return static_cast<int>(n);
}

std::string_view cstring_view(const char* s, std::size_t max) {
  if (s == nullptr) return {};
  std::size_t n = 0;
  while (n < max && s[n] != '\0') ++n;
  return {s, n};
}

std::string abbreviate80(std::string_view s) {
  if (s.size() <= 80) return std::string(s);
  // The dots come on top of the 80 characters, so the result can reach 83.
  std::string out(s.substr(0, 80));
  out += "...";
  return out;
}

}  // namespace kvl::platform
