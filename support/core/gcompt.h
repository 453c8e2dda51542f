// Console progress, time and date: the progress bar of the programs, a real
// as fixed-point text, the local time and date as integers, the platform
// type codes and the processor count. Console output goes through the one
// console of platform/console.h.
#pragma once

#include "platform/text.h"

namespace kvl::support {

// Progress bar of 30 stars for current out of total (a total of 0 or less
// counts as 1). Current 0 writes the ruler
// "\r 10-20-30-40-50-60-70-80-90-100%\n\n" and starts a new bar; a call that
// adds stars redraws the line as "\r " + stars + "\r", followed by "\n\n"
// once the bar is full. Calls that add no star write nothing.
void compteur(const int& total, const int& current);

// Writes "\r" and flushes the console.
void retchariot();

// Clears a terminal console; writes nothing when the console is not a
// terminal. Starts no shell.
void effecran();

// The value as fixed-point text with `decimals` decimals (negative: 0),
// right-justified in the first w - 1 characters of the text, the decimal
// point always present, and a blank in the last one. A value that does not
// fit fills the w - 1 characters with '*' and reads back as itself.
// `readback` is the text read back as a real.
void rtofix(const float& value, const int& decimals, platform::FText text, float& readback);

// Local time: hour 0-23, minute, second; 99, 99, 99 when it cannot be had.
void heure3(int& hour, int& minute, int& second);
// Local date: day 1-31, month 1-12, four-digit year; 99, 99, 9999 when it
// cannot be had.
void date3(int& day, int& month, int& year);

// Platform type code: always 4.
void typmach(int& code);
// Always 1.
void typconst(int& value);
// Class of a platform type code: 1 for 1 and 10, 2 for 2, 3 for 3 to 8,
// else 0.
void typclasse(const int& code, int& cls);
// 1 for the codes 1, 2, 4, 5, 8 and 10, else 0.
int typselect(const int& code);

// Number of processors, asked of the system once.
int nbproc();
int getnbproc();
// Always -1.
int osindef();
int getosindef();

}  // namespace kvl::support
