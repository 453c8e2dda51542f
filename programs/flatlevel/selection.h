// The surface selection of the level pass: signed entity numbers, at most
// 999 entries. The first nine are 1 to 9 (the header records of the part
// base, never entities); then one number per line of $KVLZONE/surf.cnf, in
// file order, the rest of a line not read, so that at most 990 numbers of
// the file are used. Reading stops at the end of the file, at a line that
// does not read as an integer, or when the list is full; a missing file
// leaves the nine preset entries.
//
// The first entry whose absolute value equals an entity number decides for
// it: positive forces the entity in as flat, negative leaves it out; with
// no entry the flatness tolerance decides.
#pragma once

#include <string>
#include <vector>

namespace kvl::flatlevel {

inline constexpr int kSelectionSize = 999;
inline constexpr int kSelectionPreset = 9;
inline constexpr const char* kSelectionFile = "$KVLZONE/surf.cnf";

class SurfaceSelection {
 public:
  SurfaceSelection();

  // Appends an entry; false when the list is full.
  bool add(int number);
  int count() const { return static_cast<int>(entries_.size()); }
  const std::vector<int>& entries() const { return entries_; }

  // 1 forced in, -1 left out, 0 no entry.
  int sign(int entity) const;

 private:
  std::vector<int> entries_;
};

// The selection with the entries of the named file (a system name).
SurfaceSelection read_selection(const std::string& name = kSelectionFile);

}  // namespace kvl::flatlevel
