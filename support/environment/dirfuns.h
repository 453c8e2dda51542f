// Directory functions and tool file names. Names use backslashes as the
// system writes them; wildcard matching folds letter case itself.
#pragma once

#include <cstddef>

namespace kvl::support {

// ---- Tool file names (tool number: tool n mod 10000, sub-number n / 10000).

// "" for 0, "5" for 5, "5.1" for 10005. Five rotating buffers (one in
// bandsweep), so the five latest results stay valid.
const char* tool_number_text(int n);
// "outil" + number text + suffix (nullptr counts as ""), in one static buffer.
const char* tool_file_name(int n, const char* suffix);
// $KVLZONE/<tool_file_name> (n != 0) or $TMP/<tool_file_name> (n == 0),
// expanded with path normalisation, in a 1024-byte static buffer. A failed
// expansion (an undefined name included) gives nullptr, and its status in
// `status` when given (0 on success).
const char* tool_file_path(int n, const char* suffix, int* status = nullptr);
// The tool number of a tool file name (outil5.1.res -> 10005); 0 for none.
int tool_number(const char* name);

// 1 when the text matches the pattern ('*' any run, '?' one character);
// exact 0 compares letters case-folded.
int wild_match(const char* pattern, const char* text, int exact);

// ---- Name lists.

struct DirList {
  std::size_t capacity = 0;
  std::size_t count = 0;
  std::size_t position = 0;
  char** names = nullptr;
};

// The names of the directory before the last '\' (".": no prefix) that match
// the pattern after it; an empty list when nothing matches; nullptr only for
// no path or no memory.
DirList* dir_list(const char* path);
// The count, -1 for none.
std::ptrdiff_t dir_count(const DirList* list);
// The name at the read position (which then advances), nullptr at the end.
const char* dir_next(DirList* list);
// 0, -1 for none.
int dir_free(DirList* list);

// 1 when dir_list finds at least one name (wildcards allowed), else 0.
int file_exists(const char* path);
// 1 when the path names a directory.
int dir_exists(const char* path);
// The current directory (with backslashes) into a buffer of 128 bytes and
// the text after its last backslash; nullptr (buffer untouched) when it does
// not fit or cannot be found.
char* full_path(char* buffer);
// Creates one directory: 0 or -1 (an existing one included).
int make_directory(const char* path);
// Creates the directory and every missing parent: 0 or -1. A level that
// another process creates at the same moment counts as created.
int make_path(const char* path);

}  // namespace kvl::support
