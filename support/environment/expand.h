// Name expansion: $NAME and ?NAME references in texts are replaced by the
// values of variables and directory lists, nested values expanded in turn;
// undefined names are reported and replaced without stopping. The file forms
// also normalise path separators afterwards.
#pragma once

#include <cstddef>

#include "platform/text.h"

namespace kvl::support {

// Where the values of references come from. The default source is the
// environment module (getvar, getpath and their origins); tests put their
// own table here.
struct NameSource {
  const char* (*variable)(const char* name);
  const char* (*path)(const char* name);
  // Origin text of a value the lookup returned; 0, or -1 when unknown.
  int (*variable_origin)(char* out, std::size_t size, const char* name, const char* value);
  int (*path_origin)(char* out, std::size_t size, const char* name, const char* value);
};

// Replaces the source (nullptr restores the environment); returns the old one.
const NameSource* set_name_source(const NameSource* source);

// Expands the blank-padded text in place. The result has at most len - 1
// characters. Status: 0; -43 an undefined name was replaced; -31 a bracket
// not closed, -32 no room, -41 no memory (the buffer is then unchanged).
void expchaine(platform::FText text, int& status);
// NUL-terminated twin: the string up to its first NUL in a buffer of `size`
// bytes; the result is terminated after its last non-blank character.
int expchaine_c(char* text, int size);
// Copies the source text (trimmed) into the destination and expands it
// there; -32 when it is longer than the destination (which stays unchanged).
void expchaine2(platform::CFText source, platform::FText dest, int& status);

// expchaine, then, on 0 or -43, the path normalisation below.
void expfic(platform::FText text, int& status);
// -42 at once when the string has size - 1 characters or more.
int expfic_c(char* text, int size);
void expfic2(platform::CFText source, platform::FText dest, int& status);

// Path normalisation: every run of '/' and '\' and of "." segments between
// them becomes one backslash (a//b, a/./b -> a\b; ./a -> .\a; a/../b stays
// a\..\b). The rest of the buffer is blank-filled.
void normalise_path(platform::FText text);

}  // namespace kvl::support
