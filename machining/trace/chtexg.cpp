/*
 * Gives out lines of text files by number and fills the two label tables. chtext looks the name up
 * among the loaded files, reads a new one whole through lifitxt into the free end of one shared
 * table, then copies the line or builds a message in its place. txtg and txte are chtext on two
 * fixed names; litexte and litextg read the same two names separately, line by line, into tbtext.
 * What is loaded stays for the whole run and is not read again.
 */
#include "machining/trace/chtexg.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "platform/status.h"
#include "platform/units.h"
#include "support/environment/fsearch.h"
#include "support/streams/lstream.h"

namespace kvl::machining {

namespace {

using platform::CFText;
using platform::FText;

constexpr int kRecordLength = 128;     // lifitxt cuts each record to this
constexpr int kLabelLineRead = 200;    // label lines are read this long
constexpr int kNumberField = 10;       // the line number of the no-text message
constexpr int kNoTextField = 30;
constexpr int kLineRead = 1;         // line-stream mode: an existing file, read
constexpr const char* kRoutine = "chtext (chtexg)";

const platform::Format kLabelFormat("(A70,I2)");

struct LoadedFile {
  std::string name;
  int first = 0;  // index of its first text in the table
  int count = 0;
};

// A catalogue name, expanded through the file-name search on first use.
struct CatalogueName {
  const char* unexpanded;
  bool expanded = false;
  char name[kNameWork] = {};
};

// Each file owns the run texts[first] to texts[first + count - 1], and the next run starts at
// used. texts is not initialised, so only those runs may be read.
struct ChtextState {
  char texts[kCatalogueTexts][kCatalogueTextLength];
  LoadedFile files[kCatalogueFiles];
  int file_count = 0;
  int used = 0;  // texts taken
  CatalogueName textg{"?TXT/textg.$KVLLANG"};
  CatalogueName texte{"?TXT/texte.$KVLLANG"};
};

ChtextState& chtext_state() {
  static ChtextState& s = *new ChtextState;  // never destroyed
  return s;
}

CFText expanded_name(CatalogueName& c) {
  // Expanded once: a later change of the language or search path no longer changes the name. The
  // returned view points into c, which must outlive it.
  if (!c.expanded) {
    int st = 0;
    support::fornom(platform::ftext(c.unexpanded), FText(c.name), st);
    c.expanded = true;
  }
  return CFText(c.name);
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Copies a 70-character text into the caller's buffer with its trimmed length.
void give(std::string_view text70, FText text, int& length) {
  const CFText t(text70.data(), static_cast<int>(text70.size()));
  // Measured on the source, not the buffer, so length can be larger than a short buffer.
  length = platform::trimmed_length(t);
  platform::copy(text, t.view());
}

int find_or_load(std::string_view name, bool& open_failed) {
  ChtextState& s = chtext_state();
  // Names are compared as spelled, so two spellings of one file would take two slots.
  for (int i = 0; i < s.file_count; ++i)
    if (s.files[i].name == name) return i;
  if (s.file_count == kCatalogueFiles) {
    fatal_text(kRoutine, "Cannot load " + quoted(name) + " - maximum of " + std::to_string(kCatalogueFiles) +
                             " files only.");
  }
  LoadedFile& f = s.files[s.file_count];
  f.name = std::string(name);
  // Must be taken before used grows below; the slot itself counts only once file_count is raised
  // on return.
  f.first = s.used;
  int status = 0;
  char* room = &s.texts[0][0] + static_cast<std::ptrdiff_t>(s.used) * kCatalogueTextLength;
  // The capacity is the room left: after a file of 1000 lines it is 0, and one more line anywhere
  // gives status -1.
  lifitxt(platform::ftext(name), room, kCatalogueTextLength, kCatalogueTexts - s.used, f.count, status);
  if (status == -1) {
    fatal_text(kRoutine, "Internal array " + quoted("texte") + " too small (" + std::to_string(kCatalogueTexts) +
                             ") to load file " + quoted(name) + ".");
  }
  // Status -1 has ended the run by now, so another nonzero status means the file was not opened.
  // Its count is then 0 and used stays put, but the slot is taken.
  open_failed = status != 0;
  s.used += f.count;
  return s.file_count++;
}

void load_labels(CatalogueName& c, LabelTable& table) {
  if (table.loaded != 0) return;
  // Set before the open, so a missing file is tried only once.
  table.loaded = 1;
  table.count = 0;
  const std::string name(expanded_name(c).trimmed());
  int slot = -1;
  int st = 0;
  support::c2fopen(slot, name.c_str(), kLineRead, st);
  if (st != platform::kOk) return;
  char line[kLabelLineRead];
  while (table.count < kLabelLines) {
    support::c2readf(slot, FText(line), st);
    // A last line without its line end is read like the others.
    if (st != platform::kOk && !(st == platform::kReadShort && platform::trimmed_length(CFText(line)) > 0)) break;
    int length = 0;
    // Leaves the loop, not the function, so that the file is still closed.
    if (!label_line(CFText(line), table.text[table.count], length)) break;
    table.length[table.count++] = length;
  }
  support::c2close(slot, st);
}

}  // namespace

Tbtext tbtext{};

bool label_line(CFText line, char* text, int& length) {
  int n = 0;
  if (platform::read_internal(line, kLabelFormat, FText(text, kCatalogueTextLength), n) != platform::kOk) return false;
  // The clamp comes before the test for 0: 99 becomes 70, while -5 becomes 0 and so takes the
  // trimmed length.
  n = std::clamp(n, 0, kCatalogueTextLength);
  length = n == 0 ? platform::trimmed_length(CFText(text, kCatalogueTextLength)) : n;
  return true;
}

void chtext(CFText name, const int& n, FText text, int& length) {
  // find_or_load sets this only when it loads, so it stays false for a catalogue already in the
  // table.
  bool open_failed = false;
  const int k = find_or_load(name.trimmed(), open_failed);
  const LoadedFile& f = chtext_state().files[k];
  if (n >= 1 && n <= f.count) {
    give(std::string_view(chtext_state().texts[f.first + n - 1], kCatalogueTextLength), text, length);
    return;
  }
  std::string field = std::to_string(n);
  // For n = 5 the field is "5" and nine blanks, so the remark starts at its 11th character. A long
  // file name pushes the end past 70, where the message is cut.
  field.resize(kNumberField, ' ');
  if (open_failed) field += "(file not found)";
  field.resize(kNoTextField, ' ');
  std::string message = "No text in file " + quoted(f.name) + " at line " + field;
  message.resize(kCatalogueTextLength, ' ');
  give(message, text, length);
}

void txtg(const int& n, FText text, int& length) { chtext(expanded_name(chtext_state().textg), n, text, length); }
void txte(const int& n, FText text, int& length) { chtext(expanded_name(chtext_state().texte), n, text, length); }

void litexte() { load_labels(chtext_state().texte, tbtext.texte); }
void litextg() { load_labels(chtext_state().textg, tbtext.textg); }

void lifitxt(CFText name, char* lines, const int& element_length, const int& capacity, int& count, int& status) {
  count = 0;
  // The answer when the name cannot be expanded; no unit has been taken yet.
  status = 1;
  char expanded[kNameWork];
  if (expand_file_name(name, FText(expanded)) != platform::kOk) return;
  const int unit = iulibre();
  int error = 0;
  opensq(unit, CFText(expanded), kModeRead, error);
  if (error != 0) {
    status = error;
    return;
  }
  status = 0;
  std::string_view record;
  while (platform::read_record(unit, record) == platform::kOk) {
    // Tested before storing, so a file of exactly capacity lines ends with status 0 and only a
    // further record gives -1. The break still reaches the close.
    if (count == capacity) {
      status = -1;
      break;
    }
    const std::string_view cut = record.substr(0, std::min<std::size_t>(record.size(), kRecordLength));
    platform::copy(FText(lines + static_cast<std::ptrdiff_t>(count) * element_length, element_length), cut);
    ++count;
  }
  (void)platform::unit_close(unit);
}

void licfg(CFText name, char* lines, const int& element_length, const int& capacity, int& count, int& status) {
  // Kept in a named string because lifitxt gets only a view of it.
  const std::string full = "?CFG/" + std::string(name.trimmed());
  lifitxt(platform::ftext(full), lines, element_length, capacity, count, status);
}

}  // namespace kvl::machining
