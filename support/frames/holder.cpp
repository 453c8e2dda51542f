/*
 * Reads tool-holder files by walking their "#" headers with hold_section and taking a pair of
 * values or a list of points from the section wanted. The path forms open the file, search it from
 * the start and let the stream close it on return, so no state passes from one call to the next.
 * The holder-number forms build the path and hand over to them, and hold_points repacks the arrays
 * of hold_profile. Only hold_path keeps something between calls, its static buffer.
 */
#include "support/frames/holder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/heap.h"
#include "support/environment/dirfuns.h"
#include "support/environment/expand.h"
#include "support/core/scan.h"

namespace kvl::support {
namespace {

constexpr int kHeaderBuffer = 100;  // header lines: pieces of 99 characters
constexpr int kDataBuffer = 80;     // point lines: pieces of 79 characters
constexpr int kTextBuffer = 80;     // header texts
constexpr int kPathBuffer = 80;     // paths of the holder-number forms
constexpr int kHoldPathBuffer = 200;
// Scaled like a real value when a section 2 lacks it: with a scale of 10 the caller gets -999990.
constexpr float kNoValue = -99999.0f;
// A first point this close to the origin is only zeroed, not shifted away.
constexpr float kOriginTolerance = 0.001f;

constexpr int kSectionProfile = 1;
constexpr int kSectionPair = 2;
constexpr int kEndOfFile = -1;
constexpr int kNoFile = -2;

// A null or empty path counts as no file, which lets holder_file report a failure with "".
bool open_holder_file(const char* path, platform::Stream& file) {
  if (path == nullptr || path[0] == '\0') return false;
  return file.open(path, platform::OpenMode::read);
}

// The path of a holder's file in `path`; "" when it does not fit, which
// every reading operation takes for no file.
const char* holder_file(int holder, char (&path)[kPathBuffer]) {
  const char* full = tool_file_path(holder, ".hld");
  path[0] = '\0';
  // The strict comparison leaves room for the terminator: 79 characters fit, 80 do not.
  if (full != nullptr && std::strlen(full) < kPathBuffer) std::strcpy(path, full);
  return path;
}

// Takes section headers with their text (a buffer of 80) until the one
// numbered `wanted`, passing over those numbered `lowest` or more; the
// number where the search stopped (-1 at end of file).
int find_section(platform::Stream& file, char* text, int wanted, int lowest) {
  int section;
  // lowest has to be above -1, or the end of the file would not stop the loop. A header numbered
  // below lowest stops the search just as the end does.
  do {
    section = hold_section(&file, text, kTextBuffer);
  } while (section >= lowest && section != wanted);
  return section;
}

// As signed values, bytes from 0x80 up are negative, so trailing accented letters are removed
// along with blanks: 0xE9 is -23.
bool is_signed_blank(char c) { return static_cast<signed char>(c) <= 32; }

}  // namespace

const char* hold_path(int n, const char* text) {
  static char path[kHoldPathBuffer];
  const int length = std::snprintf(path, sizeof path, "$KVLZONE%c%s", '\\', tool_file_name(n, text));
  // snprintf returns the length the whole text needs, so 200 or more means it was cut, and a cut
  // path is not passed on.
  if (length < 0 || length >= kHoldPathBuffer) {
    path[0] = '\0';
    return path;
  }
  expfic_c(path, kHoldPathBuffer);
  return path;
}

int hold_section(platform::Stream* file, char* text, int size) {
  if (file == nullptr) return kNoFile;
  const bool want_text = text != nullptr && size > 0;
  // Emptied before the search, so the caller gets "" at the end of the file.
  if (want_text) text[0] = '\0';
  std::string piece;
  std::size_t hash;
  do {
    // A long line arrives in several pieces, and a "#" in a later piece counts too; the text then
    // starts in that piece.
    if (!read_line_piece(*file, piece, kHeaderBuffer)) return kEndOfFile;
    hash = piece.find('#');
  } while (hash == std::string::npos);
  const std::string_view rest = std::string_view(piece).substr(hash + 1);
  int number = 0;
  std::size_t pos = 0;
  // A "#" without a number is section 0, which hold_pair treats as the end of its search and
  // hold_profile passes over.
  if (!scan_int(rest, pos, number)) number = 0;
  if (!want_text) return number;

  // The text start is found apart from the number. "#-1 x" gives -1 but keeps "-1 x", since the
  // minus is no digit; a tab before the number, as in "#\t3", leaves "3" as the text.
  std::size_t k = 0;
  while (k < rest.size() && rest[k] == ' ') ++k;
  while (k < rest.size() && rest[k] >= '0' && rest[k] <= '9') ++k;
  while (k < rest.size() && (rest[k] == ' ' || rest[k] == '\t')) ++k;
  std::string_view header = rest.substr(k);
  // Cut to the buffer first, then trimmed, so a cut that ends in blanks loses them as well. size
  // is at least 1 here.
  if (header.size() > static_cast<std::size_t>(size - 1)) header = header.substr(0, static_cast<std::size_t>(size - 1));
  while (!header.empty() && is_signed_blank(header.back())) header.remove_suffix(1);
  std::memcpy(text, header.data(), header.size());
  text[header.size()] = '\0';
  return number;
}

int hold_has(const char* path, int* number) {
  *number = kEndOfFile;
  platform::Stream file;
  if (!open_holder_file(path, file)) return 0;
  // Passes over 0 and anything above 2. A negative number stops the loop and gives 0, like the end
  // of the file.
  int section;
  do {
    section = hold_section(&file, nullptr, 0);
  } while (section == 0 || section > kSectionPair);
  *number = section;
  return section > 0 ? 1 : 0;
}

int hold_pair(const char* path, float* a, float* b, float scale) {
  *a = kNoValue;
  *b = kNoValue;
  platform::Stream file;
  if (!open_holder_file(path, file)) return 0;
  char text[kTextBuffer];
  // With 1 as the lowest number, a "#0" before section 2 makes the search fail.
  if (find_section(file, text, kSectionPair, 1) != kSectionPair) return 0;
  float values[2];
  // Fills only as many values as the text holds, so the count decides which outputs lose their
  // missing-value mark.
  const int read = scan_floats(text, values, 2);
  if (read >= 1) *a = values[0];
  if (read >= 2) *b = values[1];
  *a *= scale;
  *b *= scale;
  return 1;
}

int hold_profile(const char* path, float** xs, float** ys, int* count, float scale) {
  *count = 0;
  *xs = nullptr;
  *ys = nullptr;
  platform::Stream file;
  if (!open_holder_file(path, file)) return 0;
  char text[kTextBuffer];
  // With 0 as the lowest number, unlike in hold_pair, unnumbered headers are passed over.
  if (find_section(file, text, kSectionProfile, 0) != kSectionProfile) return 0;
  int n = 0;
  std::size_t pos = 0;
  if (!scan_int(text, pos, n) || n < 1) return 0;

  // The points are gathered first, so that a count that the file does not
  // hold never sizes an allocation.
  std::vector<HoldPoint> read;
  // Caps the first reservation at 1024 points; a longer profile makes the vector grow as its lines
  // arrive.
  read.reserve(static_cast<std::size_t>(n < 1024 ? n : 1024));
  std::string line;
  while (static_cast<int>(read.size()) < n && read_line_piece(file, line, kDataBuffer)) {
    float v[2];
    // A line without two numbers ends the list, be it text or the next header, and the check below
    // then refuses the incomplete profile.
    if (scan_floats(line, v, 2) != 2) break;
    read.push_back({v[0] * scale, v[1] * scale});
  }
  if (static_cast<int>(read.size()) < n) return 0;

  const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(float);
  auto* x = static_cast<float*>(platform::heap_alloc(bytes));
  if (x == nullptr) return 0;
  auto* y = static_cast<float*>(platform::heap_alloc(bytes));
  if (y == nullptr) {
    // The outputs are still null here, so the x array has to be freed before leaving.
    platform::heap_free(x);
    return 0;
  }
  const HoldPoint first = read[0];
  // The points are already scaled, so the tolerance applies in the caller's units. One coordinate
  // beyond it is enough to shift both.
  const bool shift = std::fabs(first.x) > kOriginTolerance || std::fabs(first.y) > kOriginTolerance;
  // Set directly, so the start is exactly (0, 0) even when the other points keep their
  // coordinates.
  x[0] = 0.0f;
  y[0] = 0.0f;
  for (int i = 1; i < n; ++i) {
    x[i] = shift ? read[static_cast<std::size_t>(i)].x - first.x : read[static_cast<std::size_t>(i)].x;
    y[i] = shift ? read[static_cast<std::size_t>(i)].y - first.y : read[static_cast<std::size_t>(i)].y;
  }
  *xs = x;
  *ys = y;
  *count = n;
  return 1;
}

int hold_points(const char* path, HoldPoint** points, int* count, float scale) {
  *points = nullptr;
  float* xs;
  float* ys;
  const int result = hold_profile(path, &xs, &ys, count, scale);
  // On failure hold_profile has left null arrays and a count of 0, so there is nothing to free.
  if (result != 1) return result;
  auto* p = static_cast<HoldPoint*>(platform::heap_alloc(static_cast<std::size_t>(*count) * sizeof(HoldPoint)));
  if (p != nullptr) {
    for (int i = 0; i < *count; ++i) p[i] = {xs[i], ys[i]};
  } else {
    *count = 0;
  }
  // The two arrays are only an intermediate step and are freed whether or not the points were
  // allocated.
  platform::heap_free(xs);
  platform::heap_free(ys);
  *points = p;
  return p != nullptr ? 1 : 0;
}

// A path that does not fit arrives as "", so this form and the three below fail as for a missing
// file.
int hold_has_n(int holder, int* number) {
  char path[kPathBuffer];
  return hold_has(holder_file(holder, path), number);
}

int hold_pair_n(int holder, float* a, float* b, float scale) {
  char path[kPathBuffer];
  return hold_pair(holder_file(holder, path), a, b, scale);
}

int hold_profile_n(int holder, float** xs, float** ys, int* count, float scale) {
  char path[kPathBuffer];
  return hold_profile(holder_file(holder, path), xs, ys, count, scale);
}

int hold_points_n(int holder, HoldPoint** points, int* count, float scale) {
  char path[kPathBuffer];
  return hold_points(holder_file(holder, path), points, count, scale);
}

}  // namespace kvl::support
