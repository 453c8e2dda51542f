// Zone file kinds: for each kind of job file, the path pattern under which
// it lives ("*" stands for the file's name). A non-empty value of the kind's
// keyword in the section "Korvel files names" of the file-name database
// replaces the built-in pattern.
#pragma once

namespace kvl::support {

inline constexpr int kKindView = 101;          // "$KVLZONE/$KVLDATA/*.trn"
inline constexpr int kKindAxisSystem = 105;    // "$KVLDATA/*.ref"
inline constexpr int kKindToolpath = 1010;     // "$KVLZONE/*.res"
inline constexpr int kKindKorvelAxisSystem = 1022;  // "$KVLZONE/transfo.dat"
inline constexpr int kKindHolder = 1026;       // "$KVLZONE/*.hld" (not in contchain)

// The section of the file-name database that overrides the patterns.
inline constexpr const char* kFileNamesSection = "Korvel files names";

// The kind's pattern; "*" for an unknown kind. The text stays valid until
// the file-name database changes.
const char* zone_file_kind(int id);
// The pattern's text after its last ".", or the whole pattern without one.
const char* zone_file_ext(int id);
// The kind's path for `name` (none or "" keeps the pattern's "*"), expanded
// with path normalisation in `buffer` of `size` bytes. 0, -42 when the
// pattern or the path would not fit (the buffer is then left alone), or the
// status of the expansion.
int zone_file_name(char* buffer, int id, const char* name, int size);

}  // namespace kvl::support
