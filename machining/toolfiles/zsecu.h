// A tool's safety height: the Z above which the tool moves freely between
// cuts. It is item 41 of the tool's information file: a 40-character text
// holding the value in list-directed form followed by "   outil.zma" (only
// the leading number counts when reading). The older one-value file
// $KVLZONE/outil<N>.zma is still read when the item is missing, and its
// value is moved into the item at once.
//
// Tool numbers above 1000 are reduced modulo 10000: a sub-numbered tool uses
// its base tool's item and file.
#pragma once

namespace kvl::machining {

// iconf 1 when the value was found in item 41, or in the .zma file and then
// stored in item 41; 0 otherwise (z unchanged). An item 41 or a .zma file
// that does not read as a number counts as not found. Reading the .zma file
// shows a warning on the console; the unit is the one the file is read on.
void lizsecu(const int& unit, const int& tool, float& z, int& iconf);
// Writes the .zma file anew (skipped when it cannot be opened) and item 41,
// rewritten in place or appended; iconf 1 when the item was stored.
void eczsecu(const int& tool, const float& z, int& iconf);

}  // namespace kvl::machining
