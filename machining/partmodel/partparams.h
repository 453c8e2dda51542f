// The part-base parameters: four integers (a, b, c, d) kept twice, in zone
// record 32 as an 80-character text written (5i10) with a, b, c, d and 100,
// and in record 2 of basepart.bas as (a, b, c, d, 100, 0, ..., 0).
//
// These lipar and ecpar take four integers; the tool parameter file's
// routines of the same names take a line-stream slot and the parameter
// array.
#pragma once

namespace kvl::machining {

inline constexpr int kParamA = 0, kParamB = 0, kParamC = 200, kParamD = 3000;
inline constexpr int kParamDiffers = 100000;  // a and b that disagree with the part base

// Writes both copies (the zone record rewritten in place when found, else
// appended; the part base opened for update, created when missing): 0, else 1.
void ecpar(const int& a, const int& b, const int& c, const int& d, int& status);
// Reads the parameters:
// 1. With zone record 32: a, b, c, d (and a fifth value) read from its text,
//    else a, b, c and d = 3000, else the defaults. Then, when basepart.bas
//    exists, a and b that differ from its record 2 become 100000, c and d
//    that differ become 0; without basepart.bas the defaults.
// 2. Without zone record 32: when basepart.bas exists and the first value of
//    its record 2 is not 0, c = d = 0 and a and b are left as passed;
//    otherwise the defaults.
// Defaults: a = 0, b = 0, c = 200, d = 3000.
void lipar(int& a, int& b, int& c, int& d);

}  // namespace kvl::machining
