// The tool parameter file: the 140 parameters of a tool and its operation,
// one a line. Tool 0 (the current tool) is $TMP/outil.par; tool N is
// $KVLZONE/outil<N>.par.
//
// rdata holds the 140 values (rdata[0] is parameter 1); texts holds 140
// elements of text_length characters, element i-1 for parameter i. Each
// parameter is a plain number, a length (scaled by the unit conversion) or
// a text (parameters 61-69, 81-90 and 131-140).
//
// Lines (at most 100 characters, CR LF):
//   number or length  (F14.5,A,I3,A,A): the value, "   : ", the parameter
//                     number, " " and its label from the texte catalogue
//                     (cut after the first character of its first ". .",
//                     else the catalogue's own length); without a label the
//                     line ends after the number;
//   text              (I3,' :',A): the number, " :" and the text (one blank
//                     for an empty text).
// Trailing blanks are removed. A value too wide for F14.5 is 14 asterisks.
//
// Reading takes columns 1-14 of a number line as F14.0; a text is what
// follows the first colon of its line, or blank when the line holds
// "0.00000   :  " anywhere (as a number line written for a text parameter
// would). A file of fewer than 140 lines is valid: the rest stay 0.0 and
// blank. A missing file, a line over 100 characters, a read error or a
// number that does not convert set rdata[0] to 0 (failure signal of every
// operation here); the values read before it stay. The writers signal a
// failed open or line write the same way, in the array they write.
//
// Units: with f the zone's unit scale factor and g the zone gap, internal
// parameter 10 = (file value + g) * f and every other length = file value
// * f (lengths are not touched when f is exactly 1).
#pragma once

#include "platform/text.h"

namespace kvl::machining {

inline constexpr int kToolParameters = 140;
inline constexpr int kParameterLine = 100;

enum class ParameterKind { number = 0, length = 1, text = 2 };
// The kind of parameter i (1 to 140).
ParameterKind parameter_kind(int i);
// The texte catalogue line of parameter i's label: 0 for none, -1 for texts.
int parameter_label(int i);

// lioutc for tool 0.
void lioutil(float* rdata, char* texts, const int& text_length);
// Writes rdata and texts (as 80-character elements) for tool 0 from a copy,
// so that the caller's arrays stay as they were.
void ecoutil(const float* rdata, const char* texts, const int& text_length);
// The same, returning 0 when the file was written, else 1.
int ecoutil_c(const float* rdata, const char* texts, int text_length);
// lioutn, then cvpint.
void lioutc(const int& tool, float* rdata, char* texts, const int& text_length);
// cvpfic, then ecoutn: the array is left in file units, parameter 44 = 3.0.
void ecoutc(const int& tool, float* rdata, char* texts, const int& text_length);
// Reads tool N's file (no conversion).
void lioutn(const int& tool, float* rdata, char* texts, const int& text_length);
// Writes tool N's file, created or emptied (no conversion).
void ecoutn(const int& tool, float* rdata, char* texts, const int& text_length);
// The same on a file named whole (expanded; a name whose expansion fails
// is not opened).
void liparf(platform::CFText name, float* rdata, char* texts, const int& text_length);
void ecparf(platform::CFText name, float* rdata, char* texts, const int& text_length);
// Reads or writes the lines on an open line-stream slot.
void lipar(const int& slot, float* rdata, char* texts, const int& text_length);
void ecpar(const int& slot, float* rdata, char* texts, const int& text_length);
// Values 0.0, texts blank.
void razpar(float* rdata, char* texts, const int& text_length);
// File units to internal units, and back.
void cvpint(float* rdata);
void cvpfic(float* rdata);

}  // namespace kvl::machining
