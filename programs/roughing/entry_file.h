// $TMP/first.tmp, the scratch file of one entry pass or ramp: unformatted
// records x, y, z (reals) in cutting order; a z of -99999.0 (below -99990)
// marks a point cut at the level.
//
// Every writer creates the file anew and closes it before anyone reads it;
// the reader of the machining removes it once the moves are written, so no
// later entry ever reads a stale pass. A file that cannot be created or
// written stops the run with "first.tmp: cannot be written"; a file that
// was written but cannot be opened or read back (anything but the end of
// the file) stops it with "first.tmp: record <n> cannot be read" (records
// from 1; an open that fails is record 1). Stops go through the work
// files' stop (workfiles/stops.h).
#pragma once

#include <string_view>

#include "programs/workfiles/reader.h"

namespace kvl::levrough {

inline constexpr const char* kEntryFileName = "$TMP/first.tmp";
inline constexpr float kAtLevel = -99999.0f;       // z of a point cut at the level
inline constexpr float kAtLevelBelow = -99990.0f;  // z below this: at the level

// A first.tmp being written.
class EntryWriter {
 public:
  // Creates the file anew on a free unit.
  EntryWriter();
  ~EntryWriter();
  EntryWriter(const EntryWriter&) = delete;
  EntryWriter& operator=(const EntryWriter&) = delete;

  void put(float x, float y, float z);
  // Closes the file, keeping it.
  void close();

 private:
  int unit_ = -1;
};

struct EntryRecord {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A file of entry records being read from its start.
class EntryReader {
 public:
  // Opens the named file (a system name, first.tmp unless said otherwise).
  explicit EntryReader(std::string_view name = kEntryFileName);

  // The next record: true, or false at the end of the file.
  bool next(EntryRecord& r);
  // Closes the file, keeping it or removing it.
  void close(bool remove = false);

 private:
  workfiles::RecordReader file_;
};

}  // namespace kvl::levrough
