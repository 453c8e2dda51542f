// The moves of levpocket's run into the tool's result file: a point, a
// link (levpocket's liaison with T as the clearances and C as the margin),
// the cutting of an entry pass read from $TMP/first.tmp, the scan of
// the contours of flag 0 (run_records.h), and the lines of list.tmp. The current position is the run
// state's (cx, cy).
#pragma once

namespace kvl::levpocket {

void move(float x, float y, float z, int code);
// A link to (x, y) at the level zlevel; when the link leaves the hop to
// the caller (stay), the point is cut at the level.
void link_to(float x, float y, float zlevel, float approach);
// first.tmp: a link to its first point at max(z, zlevel), then each
// further point with x or y changed at max(z, zlevel), -1003, or -1002
// while that height or the previous written one lies above the level. The
// file is removed once read.
void cut_entry_file(float zlevel, float approach);
void scan_contours(float zlevel, float approach);
// A line of list.tmp (the plunge point used, at z, with its kind) when the
// run keeps the list; a failed write stops the run.
void list_line(float x, float y, float z, int kind);
// The bytes of the result file written so far (its pending writes flushed).
long long result_bytes();

}  // namespace kvl::levpocket
