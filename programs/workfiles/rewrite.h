// Rewriting a work file without ever losing it: the new content goes into
// a scratch file beside it ("<file>.<process id>.new" in the same
// directory), and only when that is complete and closed is it renamed over
// the file. A failure at any point (the scratch cannot be created, a write
// or the close fails, the rename fails) removes the scratch and leaves the
// file as it was, with the failure "<name>: cannot be rewritten".
//
// A rewrite left unfinished is discarded when the object goes, and a stop
// of the process while the scratch is open removes it in the ordered
// shutdown, so no scratch outlives its run.
#pragma once

#include <string>
#include <string_view>

#include "platform/units.h"
#include "programs/workfiles/stops.h"

namespace kvl::workfiles {

class Rewrite {
 public:
  Rewrite() = default;
  ~Rewrite();
  Rewrite(const Rewrite&) = delete;
  Rewrite& operator=(const Rewrite&) = delete;

  // Opens the scratch of the named file (a system name such as
  // "$TMP/optimiz.tmp") on a free unit, formatted or unformatted. False
  // when it cannot be created.
  bool begin(std::string_view name, platform::RecordForm form);
  // The unit to write the new content on.
  int unit() const { return unit_; }
  // Takes the status of a write; false (and the rewrite spoiled) when it
  // failed.
  bool wrote(int status);
  // Closes the scratch and renames it over the file. False when anything
  // failed: the scratch is gone and the file as it was.
  bool commit();
  // Removes the scratch; the file stays as it was.
  void discard();

  // The failure's text, "<name>: cannot be rewritten".
  Outcome failure() const { return Outcome::fail(cannot_be_rewritten(name_)); }

 private:
  int unit_ = -1;
  bool spoiled_ = false;
  std::string name_;     // as given
  std::string target_;   // expanded
  std::string scratch_;  // expanded
};

}  // namespace kvl::workfiles
