// File-name expansion and file search. A name may hold $NAME and ?NAME
// references; a name whose directory part holds a "?" (?CFG/vupt.cnf) is
// searched for along that directory list. Also the existence test and the
// directory-listing entries of the numeric code.
#pragma once

#include "platform/text.h"

namespace kvl::support {

// Expands the name (and searches a split name) into the result, blank-padded.
// Status: 0 found; -21 not found (a split name still gets a candidate path in
// the list's first directory); -32 result too long; -42 name of 384
// characters or more (result untouched); -43 an undefined name was replaced;
// an expansion failure (-31, -32, -41) as it came.
void fornom(platform::CFText name, platform::FText result, int& status);
// fornom for a caller that tells the file's existence itself (the opens):
// the same result, and fornom's status except that a name not searched
// along a list gets 0 where fornom gives -21. Such a name is not looked for:
// a missing file would cost a listing of its whole directory.
void fornom_open(platform::CFText name, platform::FText result, int& status);
// NUL-terminated twin, in place; -44 for a name not split that holds a "?".
int fornom_c(char* name, int size);
// Searches the file of the buffer along the list; the path found (or the
// candidate) replaces it.
void fcherche(platform::CFText list, platform::FText file, int& status);
// 0 when the expanded name matches a file (wildcards allowed), -21 when none,
// -32 for a name of 128 characters or more, or the expansion's failure.
void fexiste(platform::CFText name, int& status);

// Directory listings held by an integer handle (0: none open). The open's
// handle is output only: a listing it named before stays open.
void flist_open(int& handle, platform::CFText pattern, int& status);
void flist_count(int& handle, int& count, int& status);
// The next name, blank-padded; -32 (buffer blank, the listing moves on) when
// it does not fit; -12 once the names are used up (the listing is closed).
void flist_next(int& handle, platform::FText name, int& status);
void flist_close(int& handle, int& status);

}  // namespace kvl::support
