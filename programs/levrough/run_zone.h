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
// The merge of the zone files into the tool's result file is not built:
// the stop that ends a zone-mode run once its zone files are written.
[[noreturn]] void stop_zone_mode();

}  // namespace kvl::levrough
