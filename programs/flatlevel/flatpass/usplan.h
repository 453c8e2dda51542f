// usplan: the flat pass of flatlevel (run C). For every level of
// $TMP/level.tmp and every pass file pm<L>.<j> of it (j = 1 to 99, ending at
// the first that does not open; a level whose pm<L>.1 is missing is passed
// over), the flat area's loops are read and the file is rewritten with the
// area's finishing toolpath (area.h). The pass ends by writing
// $TMP/flat.tmp, one unformatted record holding 1.0 (bytes 4B 04 00 00 80 3F
// 04 82).
//
// Inputs, in order:
// - $KVLZONE/verif.tmp: verifying when it exists (existence only);
// - the tool parameters (lioutil): R = max(parameter 3, parameter 4);
//   dz = 0 when parameter 3 + parameter 10 >= 0.2, else 0.2; tz = 0.1;
// - the plunge points of $KVLZONE/outil<N>.per (N = parameter 2): lines of
//   x y z, each taken through frame slot 1, z dropped, at most 500; none
//   when the file does not open;
// - $TMP/level.tmp (workfiles/readers.h): when it is missing, result 1 and
//   nothing is written, not even flat.tmp;
// - $TMP/opt02, its five values; value 4 is the step s. A value 4 below 1.0
//   becomes R and opt02 is rewritten (one list-directed record of the five
//   values, the integers as integers). A step that is not above 0 even so
//   stops the run: the rings could not advance;
// - $KVLZONE/wall.dat: the wall clearance w, one value, never below 0.1
//   (0.1 when the file does not open); o = w + parameter 10 + R;
//   f = parameter 4 - parameter 3 when parameter 4 > parameter 3, else
//   parameter 3; then f = max(f, 0.6 s).
//
// Every file is rewritten whole or not at all: the new content of a pass
// file goes to a scratch file beside it, renamed over it once the area is
// done (workfiles/rewrite.h); opt02 likewise. A stop in mid-area leaves the
// pass file as it was.
//
// Stops (errmsg, marker left, exit code 1):
//   "opt02 ???"                         opt02 missing
//   "<name>: record <n> cannot be read" a file that does not read as asked
//                                       (opt02 without its five values,
//                                       wall.dat, .per, a pass file)
//   "nb > 10000 !"                      a pass file of more than 10000
//                                       records (breaks included)
//   "nb > 20000 !"                      an output list of the pass full
//   "decbcl failed !"                   an offset that failed twice
//   "<name>: cannot be rewritten"       a rewrite that failed
//   "flat.tmp: cannot be written"
// The progress bar starts with the level count and advances at each level
// that has a first pass file.
//
// usplan itself is declared where the run calls it (flat_pass_entry.h):
// result 1 when there is no level list, else 0.
#pragma once

#include <string>
#include <vector>

#include "programs/flatlevel/flat_pass_entry.h"
#include "programs/flatlevel/flatpass/area.h"
#include "programs/workfiles/stops.h"

namespace kvl::flatlevel {

inline constexpr int kMaxPassRecords = 10000;
inline constexpr int kMaxPlungePoints = 500;
inline constexpr int kLastPassFile = 99;

// The records of a pass file (x, y, z each; a z of 99999 read as 99998):
// absent when it does not open; failed with "nb > 10000 !" past 10000
// records (breaks included) or with "<name>: record <n> cannot be read".
workfiles::Outcome load_pass_file(const std::string& path, std::vector<Record3>& records);

}  // namespace kvl::flatlevel
