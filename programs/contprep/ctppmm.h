// Piece selection inside a boundary: when $TMP/pmm.tmp exists, ctppmm
// copies the pieces of path of $TMP/c0 whose first point lies inside the
// boundary of pmm.tmp into $TMP/inter.tmp, and consumes c0.
//
// pmm.tmp: records x, y, z; reading stops at the first record with
// x > 99990 and y other than 90000; a record with x > 99990 and y = 90000
// stays in the boundary as a pen-up marker between its contours. At most
// 10000 records ("pmm nb > 10000 !"). The file belongs to the host and
// stays.
//
// c0: a header record of two words (not used), then records x, y, z;
// x >= 99990 separates pieces. A piece whose first point is inside the
// boundary (ptdans, inside mode) is copied whole, one whose first point is
// outside is dropped whole.
//
// inter.tmp: per selected piece (99999, 99999, 99999) and its records as
// read, then one (99999, 99999, 99999). It is written beside itself and
// renamed into place once complete; only then is c0 deleted. Without any
// selected point no inter.tmp is left and c0 is deleted all the same.
// Nothing is done without c0, nor with an empty boundary (c0 stays).
#pragma once

#include <vector>

#include "programs/workfiles/stops.h"

namespace kvl::contprep {

inline constexpr int kMaxBoundaryRecords = 10000;
inline constexpr const char* kBoundaryFile = "pmm.tmp";
inline constexpr const char* kPieceFile = "c0";
inline constexpr const char* kSelectionFile = "inter.tmp";
inline constexpr const char* kTooManyBoundaryRecords = "pmm nb > 10000 !";

struct Boundary {
  std::vector<float> x, y;
  int count() const { return static_cast<int>(x.size()); }
};

// Reads the boundary of pmm.tmp: done, absent, or failed with the stop's
// text.
workfiles::Outcome load_boundary(Boundary& boundary);

// Copies the selected pieces of c0 into inter.tmp (committed when a point
// was selected, else no inter.tmp is left): done (selected tells whether a
// point was written), or failed with the stop's text (a c0 that cannot be
// read, an inter.tmp that cannot be written); c0 is left to the caller.
workfiles::Outcome select_pieces(const Boundary& boundary, bool& selected);

// The whole step, stopping on failure.
void ctppmm();

}  // namespace kvl::contprep
