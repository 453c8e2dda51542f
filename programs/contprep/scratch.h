// The work files that contprep creates for itself or for the sweep in $TMP
// (pk.tmp, pl.tmp, inter.tmp): unformatted sequential files created anew
// (an existing file of the name is deleted first) on a free unit and written
// record by record.
//
// Every failure stops the run with "<name>: cannot be written" (the file
// cannot be created, a record or the close fails). None of these files is
// an input of the run that a failure could spoil.
//
// A zone file $TMP/pm<L>.<Z> is only ever replaced through ZoneRewrite: the
// new records go to a scratch file beside it that is renamed over it once
// complete and closed (programs/workfiles/rewrite.h). A failure stops the
// run with "<name>: cannot be rewritten" and leaves the old file as it was;
// so does any other stop while the rewrite is open (the ordered shutdown
// removes the scratch).
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/units.h"
#include "programs/workfiles/rewrite.h"

namespace kvl::contprep {

class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Creates $TMP/<file> anew.
  void create(std::string_view file);
  bool is_open() const { return unit_ > 0; }

  // One record of the words (ints and floats).
  template <typename... W>
  void record(const W&... words) {
    check(platform::write_unformatted(unit_, words...));
  }

  // Closes the file, keeping it, or deleting it.
  void close();
  void close_and_delete();

  const std::string& file() const { return file_; }

 private:
  [[noreturn]] void fail() const;
  void check(int status) const {
    if (status != platform::kOk) fail();
  }

  int unit_ = -1;
  std::string file_;
};

class ZoneRewrite {
 public:
  // Starts the rewrite of the file (a system name, "$TMP/pm1.1").
  void begin(std::string_view name);
  // One record x, y and the third word.
  void record(float x, float y, float third);
  // Renames the new file over the old one.
  void commit();

 private:
  [[noreturn]] void fail() const;

  workfiles::Rewrite rewrite_;
  std::string name_;
};

// Deletes $TMP/<file> when it exists; false when it stays.
bool delete_tmp_file(std::string_view file);

// "<name>: cannot be written".
std::string cannot_be_written(std::string_view name);

}  // namespace kvl::contprep
