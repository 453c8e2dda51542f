// The zone files of zone mode: each zone group's toolpath goes into
// $TMP/zone<k>.tmp (a header with the tool radius, then result lines), and
// the run keeps per group its XY box and top Z for the zone-mode merge.
//
// A group's file is created anew with its header when the group first
// opens; a group met again after its group end appends to its file (no
// second header), and its box and top Z grow instead of starting again. A
// group end closes the open file after a rapid at the clearance above the
// current point (when there is one) and a block marker.
#pragma once

namespace kvl::levrough {

// Opens the zone file of group k (0 to 999) for a record of level Z `z`;
// the current point becomes none.
void open_zone_group(int k, float z);
// Closes the open zone file, if any, after its closing moves.
void close_zone_group();
// The rapid at the clearance above the current point (when there is one)
// and the block marker, on the unit.
void write_end_moves(int unit);
// The last step of a zone-mode run: the zone files of groups 0 to the
// largest group written are merged into the tool's result file (fuszones)
// with the level table, the move codes, the tool, the clearance (as the
// ceiling of the links and as the final retract), the approach margin, the
// step width, 0.75 x the outer radius, the entry angle, the group boxes and
// top Z values and the traversal mode. A failed merge stops the run.
void merge_zone_files();

}  // namespace kvl::levrough
