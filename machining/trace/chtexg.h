// Text catalogues: user-visible texts are lines of per-language text files,
// asked for by line number. textg ("?TXT/textg.$KVLLANG") holds the general
// texts the programs print, texte ("?TXT/texte.$KVLLANG") among others the
// labels of the tool parameters; both names go through the file-name search.
//
// chtext keeps up to 10 catalogues, named by their expanded names, in one
// table of 1000 texts of 70 characters (each file a consecutive run of it).
// A text that a catalogue does not have comes back as the no-text message
//   No text in file "<name>" at line <n, left-justified in 10>
// followed by "(file not found)" when this very call failed to open the file,
// cut to 70 characters like every text. A file that cannot be opened takes
// its slot with 0 lines.
//
// The label tables of tbtext.cmn hold 400 lines of texte and of textg, read
// with (A70,I2): the text in columns 1-70 and its length in columns 71-72,
// clamped to 0..70; a length of 0 or blank is the text's trimmed length.
#pragma once

#include "platform/text.h"

namespace kvl::machining {

inline constexpr int kCatalogueTextLength = 70;
inline constexpr int kCatalogueFiles = 10;
inline constexpr int kCatalogueTexts = 1000;
inline constexpr int kLabelLines = 400;

// The shared area tbtext.cmn: the label tables of texte and textg.
struct LabelTable {
  char text[kLabelLines][kCatalogueTextLength];
  int length[kLabelLines];
  int count;   // lines loaded
  int loaded;  // 1 once the load was tried
};
struct Tbtext {
  LabelTable texte;
  LabelTable textg;
};
extern Tbtext tbtext;

// Text n of the textg or texte catalogue and its trimmed length.
void txtg(const int& n, platform::FText text, int& length);
void txte(const int& n, platform::FText text, int& length);
// Text n of the named catalogue (an expanded name), loading it on first use.
// An eleventh catalogue, or one larger than the room left in the table, stops
// the run (fatal, routine "chtext (chtexg)").
void chtext(platform::CFText name, const int& n, platform::FText text, int& length);

// Load the texte or textg label table once; a missing file leaves it empty.
// Loading stops at the first line that cannot be read or decoded.
void litexte();
void litextg();

// Decodes one label line with (A70,I2) into the 70-character text and its
// length (clamped, 0 replaced by the trimmed length); false when columns
// 71-72 do not read as a number.
bool label_line(platform::CFText line, char* text, int& length);

// Reads a whole line file (name through the file-name search) into `lines`,
// `capacity` elements of `element_length` characters each, every line cut
// to 128 characters and then to the element length. Status 0 read; 1 not
// found; the open error of opensq; -1 more lines than the capacity (the
// first `capacity` are kept). count = lines stored.
void lifitxt(platform::CFText name, char* lines, const int& element_length, const int& capacity, int& count,
             int& status);
// lifitxt on "?CFG/" + name.
void licfg(platform::CFText name, char* lines, const int& element_length, const int& capacity, int& count,
           int& status);

}  // namespace kvl::machining
