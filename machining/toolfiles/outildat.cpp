/*
 * Moves the 140 tool parameters between the caller's arrays and the lines of a text file. The kind
 * of a parameter, taken from one table of runs, decides how its line is formatted and parsed and
 * whether the unit conversion scales it. Calls by tool number or by file name first resolve the
 * name, then meet in read_named or write_named, which open a slot, run the line loop and close the
 * slot. Failure travels back as rdata[0] = 0, so a caller tests parameter 1 after the call. Labels
 * come from the shared catalogue table, which write_named loads through litexte before its loop;
 * ecpar starts at the loop and does not load it.
 */
#include "machining/toolfiles/outildat.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "machining/trace/chtexg.h"
#include "machining/trace/fileunits.h"
#include "machining/trace/liunite.h"
#include "platform/status.h"
#include "platform/units.h"
#include "support/streams/lstream.h"

namespace kvl::machining {

namespace {

using platform::CFText;
using platform::FText;
using Kind = ParameterKind;

constexpr int kRead = 1;
constexpr int kCreate = 2;
// Must stay equal to the width in F14.5 and F14.0, because parse_line cuts the value out by this
// count.
constexpr int kValueField = 14;
constexpr int kGapParameter = 10;
constexpr int kFixedParameter = 44;   // always written as 3.0
constexpr float kFixedValue = 3.0f;
constexpr int kCopyTextLength = 80;   // ecoutil's copies
// What a zero number line with a two-digit parameter number contains: 0.00000, the separator, then
// the leading blank of the I3 field. The line for 61 ends in "0.00000   :  61" and matches; one
// for 131 has a single blank after the colon and does not.
constexpr std::string_view kBlankTextMark = "0.00000   :  ";
constexpr std::string_view kLabelCut = ". .";

// An inclusive range of parameter numbers, counted from 1, that share one kind.
struct Run {
  int first, last;
  Kind kind;
};
// The kinds by runs of parameters.
constexpr Run kRuns[] = {
    {1, 2, Kind::number},     {3, 7, Kind::length},     {8, 8, Kind::number},     {9, 20, Kind::length},
    {21, 35, Kind::number},   {36, 38, Kind::length},   {39, 40, Kind::number},   {41, 41, Kind::length},
    {42, 42, Kind::number},   {43, 43, Kind::length},   {44, 47, Kind::number},   {48, 49, Kind::length},
    {50, 55, Kind::number},   {56, 56, Kind::length},   {57, 57, Kind::number},   {58, 59, Kind::length},
    {60, 60, Kind::number},   {61, 69, Kind::text},     {70, 70, Kind::number},   {71, 72, Kind::length},
    {73, 74, Kind::number},   {75, 75, Kind::length},   {76, 78, Kind::number},   {79, 79, Kind::length},
    {80, 80, Kind::number},   {81, 90, Kind::text},     {91, 95, Kind::length},   {96, 101, Kind::number},
    {102, 105, Kind::length}, {106, 107, Kind::number}, {108, 111, Kind::length}, {112, 130, Kind::number},
    {131, 140, Kind::text},
};

// The texte line of each parameter's label, in parameter order (0 none, -1 text).
constexpr short kLabels[kToolParameters] = {
    197, 198,                                                          // 1-2
    70, 199, 87, 203, 85,                                              // 3-7
    339,                                                               // 8
    72, 84, 153, 126, 63, 64, 65, 66, 68, 181, 102, 108,               // 9-20
    82, 136, 96, 98, 94, 100, 106, 201, 202, 204, 205, 206, 207, 200, 228,  // 21-35
    229, 230, 231,                                                     // 36-38
    176, 252, 253, 254, 255,                                           // 39-43
    258, 266, 307, 308,                                                // 44-47
    311, 312,                                                          // 48-49
    321, 324, 340, 341, 342, 343,                                      // 50-55
    344, 345, 346, 347, 358,                                           // 56-60
    -1, -1, -1, -1, -1, -1, -1, -1, -1,                                // 61-69
    350, 351, 352, 353, 354, 355, 356, 357, 359, 360,                  // 70-79
    0,                                                                 // 80
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,                            // 81-90
    361, 362, 363, 364, 365,                                           // 91-95
    366, 367, 368, 369, 370, 371,                                      // 96-101
    372, 373, 374, 375, 376, 377,                                      // 102-107
    378, 379, 380, 381, 382, 383,                                      // 108-113
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                 // 114-130
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,                            // 131-140
};

// A number that no run covers, inside or outside 1 to 140, comes out as a plain number, so a gap
// in the table gives no error here. It is constexpr so that the checks below can run it at build
// time.
constexpr Kind kind_of(int i) {
  for (const Run& r : kRuns)
    if (i >= r.first && i <= r.last) return r.kind;
  return Kind::number;
}

constexpr int count_of(Kind k) {
  int n = 0;
  for (int i = 1; i <= kToolParameters; ++i) n += kind_of(i) == k ? 1 : 0;
  return n;
}
// The counts add up to 140. Changing the kind of a parameter breaks the build until the totals are
// changed with it; exchanging the kinds of two parameters keeps the totals and passes.
static_assert(count_of(Kind::length) == 44 && count_of(Kind::text) == 29 && count_of(Kind::number) == 67);

constexpr bool labels_match_kinds() {
  for (int i = 1; i <= kToolParameters; ++i)
    if ((kind_of(i) == Kind::text) != (kLabels[i - 1] == -1)) return false;
  return true;
}
// A label forgotten in the list shifts the later ones down and leaves a filler 0 for parameter
// 140, which is a text, so this check stops the build.
static_assert(labels_match_kinds());

const platform::Format kLabelledLine("(F14.5,A,I3,A,A)");
const platform::Format kPlainLine("(F14.5,A,I3,A)");
const platform::Format kTextLine("(I3,' :',A)");
const platform::Format kValueRead("(F14.0)");

FText text_element(char* texts, int text_length, int i) {
  return FText(texts + static_cast<std::ptrdiff_t>(i - 1) * text_length, text_length);
}

// The label of catalogue line n as a parameter line shows it.
std::string_view label_text(int n) {
  const LabelTable& t = tbtext.texte;
  // Catalogue lines count from 1. A line outside the loaded table gives an empty label instead of
  // an access past the array.
  if (n < 1 || n > t.count) return {};
  const std::string_view line(t.text[n - 1], kCatalogueTextLength);
  const std::size_t cut = line.find(kLabelCut);
  // The + 1 keeps the first dot: "Number of teeth . . . ." is cut at index 16 and gives the 17
  // characters "Number of teeth .".
  if (cut != std::string_view::npos) return line.substr(0, cut + 1);
  return line.substr(0, static_cast<std::size_t>(t.length[n - 1]));
}

// One parameter line into the buffer.
void format_line(int i, float value, CFText text, FText line) {
  platform::pad(line);
  if (kind_of(i) == Kind::text) {
    std::string_view t = text.trimmed();
    if (t.empty()) t = " ";
    (void)platform::write_internal(line, kTextLine, i, t);
  } else if (const int label = kLabels[i - 1]; label > 0) {
    (void)platform::write_internal(line, kLabelledLine, value, "   : ", i, " ", label_text(label));
  } else {
    (void)platform::write_internal(line, kPlainLine, value, "   : ", i, " ");
  }
}

// Reads line i from the buffer into the arrays; false when a number does
// not convert.
bool parse_line(int i, CFText line, float* rdata, char* texts, int text_length) {
  // The parameter is known by the position of its line alone: the number printed behind the value
  // is not compared with i.
  if (kind_of(i) != Kind::text) {
    float value = 0.0f;
    // With F14.0 a decimal point in the field decides the scale, so "1.5" reads as 1.5 and "15" as
    // 15, while a blank field reads as 0. The value goes through a local, so rdata keeps its old
    // content when the conversion fails.
    if (platform::read_internal(CFText(line.data, kValueField), kValueRead, value) != platform::kOk) return false;
    rdata[i - 1] = value;
    return true;
  }
  const std::string_view s = line.view();
  const FText text = text_element(texts, text_length, i);
  // Tested before the colon is looked for, since cutting such a line at its colon would store "
  // 61" as the text of parameter 61.
  if (s.find(kBlankTextMark) != std::string_view::npos) {
    platform::pad(text);
    return true;
  }
  const std::size_t colon = s.find(':');
  // Only the first colon separates, so " 62 :  lead: and colon" keeps its second colon and its
  // leading blanks. A line without a colon is taken whole.
  platform::copy(text, colon == std::string_view::npos ? s : s.substr(colon + 1));
  return true;
}

// Opens the named file on a line-stream slot; -1 when it cannot be opened.
int open_par(CFText name, int mode) {
  int slot = -1;
  int st = 0;
  support::c2open(slot, name, mode, st);
  return st == platform::kOk ? slot : -1;
}

// Closes the slot; false when the close lost data. A failed close is
// repeated so that the slot is given back.
bool close_par(int slot) {
  int st = 0;
  support::c2close(slot, st);
  if (st == platform::kOk) return true;
  support::c2close(slot, st);
  return false;
}

void read_named(CFText name, float* rdata, char* texts, int text_length) {
  // The arrays are cleared in lipar, after the open. When the open fails, only rdata[0] changes
  // and the other values and texts stay as the caller had them.
  const int slot = open_par(name, kRead);
  if (slot < 0) {
    rdata[0] = 0.0f;
    return;
  }
  lipar(slot, rdata, texts, text_length);
  (void)close_par(slot);
}

// Writes the lines on the slot; false (and rdata[0] = 0) when a line
// write fails.
bool write_lines(int slot, float* rdata, char* texts, int text_length) {
  rdata[kFixedParameter - 1] = kFixedValue;
  char line[kParameterLine];
  for (int i = 1; i <= kToolParameters; ++i) {
    format_line(i, rdata[i - 1], text_element(texts, text_length, i), FText(line));
    int st = 0;
    support::c2write(slot, CFText(line), st);
    if (st != platform::kOk) {
      rdata[0] = 0.0f;
      return false;
    }
  }
  return true;
}

bool write_named(CFText name, float* rdata, char* texts, int text_length) {
  litexte();
  const int slot = open_par(name, kCreate);
  if (slot < 0) {
    rdata[0] = 0.0f;
    return false;
  }
  // The slot is closed even after a failed line, so that it is given back. A close that fails
  // counts as a failed write although each line was accepted, because data can still be lost at
  // that point.
  const bool written = write_lines(slot, rdata, texts, text_length);
  if (!close_par(slot)) {
    rdata[0] = 0.0f;
    return false;
  }
  return written;
}

// The tool's parameter file name; false when it cannot be built.
bool tool_par_name(int tool, FText name) {
  int status = 0;
  nomoutil(tool, name, platform::ftext(".par"), status);
  return status == platform::kOk;
}

// A name given whole goes through the expansion as every other name; one
// whose expansion fails is not opened.
bool expand_par_name(CFText name, FText expanded) {
  const int st = expand_file_name(name, expanded);
  return st == platform::kOk || st == platform::kCannotOpen;
}

bool write_tool(int tool, float* rdata, char* texts, int text_length) {
  char name[kNameWork];
  if (!tool_par_name(tool, FText(name))) {
    rdata[0] = 0.0f;
    return false;
  }
  return write_named(CFText(name), rdata, texts, text_length);
}

}  // namespace

ParameterKind parameter_kind(int i) { return kind_of(i); }

int parameter_label(int i) { return i >= 1 && i <= kToolParameters ? kLabels[i - 1] : 0; }

void razpar(float* rdata, char* texts, const int& text_length) {
  std::fill(rdata, rdata + kToolParameters, 0.0f);
  // The texts are blanked as one block, so the 140 elements must lie directly behind each other,
  // text_length characters apart.
  std::memset(texts, ' ', static_cast<std::size_t>(kToolParameters) * static_cast<std::size_t>(text_length));
}

void lipar(const int& slot, float* rdata, char* texts, const int& text_length) {
  // Clearing first is what makes a short file valid: after 30 lines, parameters 31 to 140 already
  // hold 0.0 or blanks when the loop returns.
  razpar(rdata, texts, text_length);
  char raw[support::kLineMax];
  char line[kParameterLine];
  for (int i = 1; i <= kToolParameters; ++i) {
    int st = 0;
    support::c2read(slot, raw, support::kLineMax, st);
    if (st == platform::kEndOfFile) return;
    // A last line without its line end is read like the others (the read
    // after it meets the end); anything else that is not a whole line, or
    // a line over 100 characters, fails the read.
    const std::size_t length = std::strlen(raw);
    if ((st != platform::kOk && st != platform::kReadShort) || length > static_cast<std::size_t>(kParameterLine)) {
      rdata[0] = 0.0f;
      return;
    }
    // The copy fills the line up to 100 characters with blanks, so a line as short as "1.5" still
    // offers the full 14 columns that parse_line takes.
    platform::copy(FText(line), std::string_view(raw, length));
    if (!parse_line(i, CFText(line), rdata, texts, text_length)) {
      rdata[0] = 0.0f;
      return;
    }
  }
}

void ecpar(const int& slot, float* rdata, char* texts, const int& text_length) {
  (void)write_lines(slot, rdata, texts, text_length);
}

void lioutn(const int& tool, float* rdata, char* texts, const int& text_length) {
  char name[kNameWork];
  if (!tool_par_name(tool, FText(name))) {
    rdata[0] = 0.0f;
    return;
  }
  read_named(CFText(name), rdata, texts, text_length);
}

void ecoutn(const int& tool, float* rdata, char* texts, const int& text_length) {
  (void)write_tool(tool, rdata, texts, text_length);
}

void liparf(CFText name, float* rdata, char* texts, const int& text_length) {
  char expanded[kNameWork];
  if (!expand_par_name(name, FText(expanded))) {
    rdata[0] = 0.0f;
    return;
  }
  read_named(CFText(expanded), rdata, texts, text_length);
}

void ecparf(CFText name, float* rdata, char* texts, const int& text_length) {
  char expanded[kNameWork];
  if (!expand_par_name(name, FText(expanded))) {
    rdata[0] = 0.0f;
    return;
  }
  (void)write_named(CFText(expanded), rdata, texts, text_length);
}

void cvpint(float* rdata) {
  float f = 1.0f, g = 0.0f;
  facunit(f);
  ligap(g);
  // The gap goes in before the scaling, and parameter 10 is itself a length, so the loop scales
  // both: (2.0 + 1.0) * 25.4 = 76.2. With a factor of 1 the gap is still added.
  rdata[kGapParameter - 1] += g;
  if (f == 1.0f) return;
  for (int i = 1; i <= kToolParameters; ++i)
    if (kind_of(i) == Kind::length) rdata[i - 1] *= f;
}

void cvpfic(float* rdata) {
  float f = 1.0f, g = 0.0f;
  facunit(f);
  ligap(g);
  // Undoes cvpint in one step before the division: 76.2 - 1.0 * 25.4 = 50.8, which the loop
  // divides by 25.4 to give 2.0.
  rdata[kGapParameter - 1] -= g * f;
  if (f == 1.0f) return;
  for (int i = 1; i <= kToolParameters; ++i)
    if (kind_of(i) == Kind::length) rdata[i - 1] /= f;
}

void lioutc(const int& tool, float* rdata, char* texts, const int& text_length) {
  lioutn(tool, rdata, texts, text_length);
  // Runs after a failed read too. Parameter 1 is a plain number and is not scaled, so the 0 that
  // signals the failure survives.
  cvpint(rdata);
}

void ecoutc(const int& tool, float* rdata, char* texts, const int& text_length) {
  cvpfic(rdata);
  ecoutn(tool, rdata, texts, text_length);
}

void lioutil(float* rdata, char* texts, const int& text_length) { lioutc(0, rdata, texts, text_length); }

int ecoutil_c(const float* rdata, const char* texts, int text_length) {
  struct Copies {
    float values[kToolParameters];
    char texts[kToolParameters][kCopyTextLength];
  };
  // One set of copies serves all calls, so two calls must not overlap.
  static Copies& copy = *new Copies;  // module storage, never destroyed
  std::copy_n(rdata, kToolParameters, copy.values);
  for (int i = 1; i <= kToolParameters; ++i) {
    // The source elements lie text_length apart and the copies 80 apart, so each text is copied by
    // itself; a longer one is cut to 80 characters.
    const CFText t(texts + static_cast<std::ptrdiff_t>(i - 1) * text_length, text_length);
    platform::copy(FText(copy.texts[i - 1]), t.view());
  }
  cvpfic(copy.values);
  // The failure mark in element 0 lands in the copy, where the caller cannot see it, so the result
  // of write_tool is returned instead.
  return write_tool(0, copy.values, &copy.texts[0][0], kCopyTextLength) ? 0 : 1;
}

void ecoutil(const float* rdata, const char* texts, const int& text_length) { (void)ecoutil_c(rdata, texts, text_length); }

}  // namespace kvl::machining
