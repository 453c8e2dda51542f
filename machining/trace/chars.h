// Character utilities of the numeric code on blank-padded texts (a view
// and its length, platform/text.h). Positions are counted from 1, as the
// callers compute them; a position or count beyond the text is clamped.
#pragma once

#include "platform/text.h"

namespace kvl::machining {

// Length without trailing blanks (and control characters); 0 for a blank text.
int lentrim(platform::CFText text);
// The character in upper case (a to z only).
void majcar(char& result, const char& c);
// Upper-cases the text in place up to its last non-blank.
void majus(platform::FText text);
// Removes `count` characters at `position`, shifting the rest left and
// blank-filling the end.
void delcar(platform::FText text, const int& position, const int& count);
// Left-justifies the text (leading blanks removed, blanks added at the end).
void cadrg(platform::FText text);
// Removes every blank (at most 200 characters kept); count = characters left.
void compact(platform::FText text, int& count);
// 1 for a digit 0 to 9, else 0.
int estchif(const char& c);
// 1 when the text (its first 80 characters, left-justified, upper-cased) is
// a number: digits, a sign only first or right after D or E, at least one
// digit; with real_allowed set at most one '.' before the exponent and at
// most one D or E with digits after it; without it neither. Else 0.
int estnombre(platform::CFText text, const int& real_allowed);
// The number of characters of the integer in decimal, as one digit
// character ('9' for a value of nine or more characters).
void nbchiff(char& result, const int& value);
// The integer as left-justified decimal text (asterisks when it does not fit).
void itochr(platform::FText result, const int& value);
// The real as left-justified fixed-point text with that many decimals.
void rtochr(platform::FText result, const float& value, const int& decimals);
// The text read as hexadecimal digits from its last non-blank character
// backwards (A to F in either case; any other character counts as 0; the
// value wraps at 32 bits).
int hextoi(platform::CFText text);
// Splits the text at blanks into at most `wanted` words, stored in the array
// of `wanted` elements of `word_length` characters (cut to it), the
// remaining elements blank; found = words stored.
void mots(platform::CFText text, const int& wanted, char* words, const int& word_length, int& found);
// The tool number as text: up to 10000 the number itself; above, tool
// (number mod 10000), the separator and the sub-number (number / 10000),
// every blank removed (30012 with ". " gives "12.3").
void nomnum(const int& number, platform::CFText separator, platform::FText result);

// The integer written as the edit descriptor I9 writes it, without its
// leading blanks ("*********" when it needs ten or more characters).
int i9_text(int value, char* out);

}  // namespace kvl::machining
