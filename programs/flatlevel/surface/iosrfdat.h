// Lines of surface data text files: separator lines, lines of integers, of
// floats and of doubles, each optionally followed by a short comment, and
// their readers, which skip comment lines (lines whose first character is
// "#") before each read.
//
// Line formats ("X" is the count digit, so a line holds 1 to 9 values):
//   separator, narrow   (I5,I6,I4,F8.2,' * ',A)
//   separator, wide     (I4,I4,I4,F10.2,' * ',A)
//   integers            (Xi6,' ',a)
//   floats              (XE22.14,' ',a)     0.1f: "0.10000000149012E+00"
//   doubles             (XE26.18,' ',a)
// The A item is the pending comment with its current length, so that an
// empty comment writes nothing after the separator. E fields round the
// value's exact binary form; a 3-digit exponent drops its E ("0.1...-100").
//
// Writers give status 1 when the line was written and 0 on any failure (a
// count outside 1 to 9 writes nothing); every writer resets the pending
// comment, written or not. Readers read with one list-directed read (a
// line with too few values goes on to the next); a count below 1 reads
// nothing. A read error, or an end of file where values are due, shows
// the unit's file and the line as `file "..." line=[...]` and stops the
// run through fatal; sdrsep takes the end of file as its flag.
//
// Unnamed forms, by their plain names: sdwsep_wide; sdwni1 to sdwni3,
// sdwnr1 to sdwnr4, sdwnd1 to sdwnd4 (writers of that many values);
// sdrni1 to sdrni4 and sdrnr1 to sdrnr4 (readers of that many values).
#pragma once

#include "platform/text.h"

namespace kvl::flatlevel::surface {

inline constexpr int kCommentLength = 30;
inline constexpr int kMaxLineValues = 9;

// The pending comment shared by the writers.
struct SurfaceComment {
  char text[kCommentLength];
  int length = 0;  // 0: none
};
extern SurfaceComment surface_comment;

// Stores "(" + text + ")" (trailing blanks dropped, cut to 30 characters)
// as the pending comment; a blank text leaves none. Returns the length.
int sdcmt(platform::CFText text);

void sdwsep(const int& unit, const int& a, const int& b, const int& c, const float& r, int& status);
void sdwsep_wide(const int& unit, const int& a, const int& b, const int& c, const float& r, int& status);
void sdwni(const int& unit, const int* values, const int& n, int& status);
void sdwnr(const int& unit, const float* values, const int& n, int& status);
void sdwnd(const int& unit, const double* values, const int& n, int& status);
void sdwni1(const int& unit, const int& a, int& status);
void sdwni2(const int& unit, const int& a, const int& b, int& status);
void sdwni3(const int& unit, const int& a, const int& b, const int& c, int& status);
void sdwnr1(const int& unit, const float& a, int& status);
void sdwnr2(const int& unit, const float& a, const float& b, int& status);
void sdwnr3(const int& unit, const float& a, const float& b, const float& c, int& status);
void sdwnr4(const int& unit, const float& a, const float& b, const float& c, const float& d, int& status);
void sdwnd1(const int& unit, const double& a, int& status);
void sdwnd2(const int& unit, const double& a, const double& b, int& status);
void sdwnd3(const int& unit, const double& a, const double& b, const double& c, int& status);
void sdwnd4(const int& unit, const double& a, const double& b, const double& c, const double& d, int& status);

// Three integers and one float; eof = 1 at the end of the file, else 0.
void sdrsep(const int& unit, int& a, int& b, int& c, float& r, int& eof);
void sdrni(const int& unit, int* values, const int& n);
void sdrnr(const int& unit, float* values, const int& n);
void sdrni1(const int& unit, int& a);
void sdrni2(const int& unit, int& a, int& b);
void sdrni3(const int& unit, int& a, int& b, int& c);
void sdrni4(const int& unit, int& a, int& b, int& c, int& d);
void sdrnr1(const int& unit, float& a);
void sdrnr2(const int& unit, float& a, float& b);
void sdrnr3(const int& unit, float& a, float& b, float& c);
void sdrnr4(const int& unit, float& a, float& b, float& c, float& d);

}  // namespace kvl::flatlevel::surface
