// The pass reordering of the tool's result file (scan-line mode with
// parameter 46 equal to 1): the zones' passes are put in an order that
// shortens the rapid links between them.
//
// The file is read back by its fixed columns (x, y, z in 10 columns each,
// the code in 6) after its header line. With each zone start the run noted
// how many result records were written before it; the records from one
// start to the next are one group (the records before the first start stay
// first; the final retract and the block marker after it stay last). A
// group's leading rapids are its first records of code -1001 (block
// markers among them stay in place); its first point is that of its last
// leading rapid, its last point that of its last record, its box that of
// its records after the leading rapids.
//
// Greedy order: after the first group, the nearest (XY distance from the
// last point of the group placed last to a group's first point) among the
// groups not yet placed whose every earlier group with an overlapping box
// is placed; the earlier group in the file on ties. A moved group (one
// whose predecessor changed) has its leading rapids replaced by a rapid at
// T above the previous end, a rapid at T above its first point, its block
// markers and its own last leading rapid; when the last group changed, the
// final retract is written at its height above the new last point (copied
// as it was it would be a rapid from the level over to the old one); every
// other line is copied byte for byte.
//
// N1, N2: the total XY lengths of the links between groups before and
// after; T% = 100 (N1 - N2) / N1 (0 when N1 is 0), all whole numbers,
// printed as " N1 , N2 , T%". The file is rewritten only when N2 < N1,
// through a scratch file renamed over it. More than 100000 records or 5000
// groups: "nb > 100000, no optimization !" and the file is left as it was.
// Any failure (a line that cannot be read, the rewrite) leaves the file as
// it was and prints a line naming it; the run goes on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvl::levpocket {

inline constexpr long long kReorderRecords = 100000;
inline constexpr int kReorderGroups = 5000;

struct ReorderResult {
  bool done = false;       // the file was rewritten
  long long n1 = 0, n2 = 0, percent = 0;
  std::string message;     // the console lines printed, joined by '\n'
};

// starts: the records written before each zone start, in run order.
ReorderResult reorder_passes(std::string_view name, float T, const std::vector<long long>& starts);

}  // namespace kvl::levpocket
