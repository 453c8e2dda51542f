// Pass linking: orders the pieces that the sweep (intbal) left in
// $TMP/intsec.tmp into the sequence in which they are cut, and writes them
// to $TMP/pm.tmp.
//
// A piece is the chord on its line (its last two points: start and end),
// preceded by its joining path from the previous line when it has one.
// Starting with piece 1, each next piece is one of the next line whose
// first point is nearest to the end just written, unless an unwritten piece
// of the line before it lies across the way; otherwise the first piece not
// yet written follows. Next pieces are chosen only in pass modes below 3.
// A joining path longer than the limit is dropped.
//
// Files (unformatted sequential, words of 4 bytes):
// - intsec.tmp: records x, y (REAL), profile (INTEGER); x >= 99990 ends a
//   piece. At most 250000 points and 4999 pieces: beyond, the console line
//   "nb,nbb" with the point count and the piece number, then the stop
//   "depassement optim0 !" with exit code 20. Deleted once pm.tmp is
//   written (it stays when the run stops).
// - pm.tmp: created anew only when there is a piece; records x, y, z (REAL),
//   profile (INTEGER); after every piece (99999, 99999, 99999, 999).
//
// The joining length counts the segments from the piece's first point up to
// the first point on the chord's line, at the latest the chord's start: a
// piece without a joining path has length 0 and is always written whole.
#pragma once

#include <vector>

#include "machining/sweeps/work_file.h"

namespace kvl::machining {

// step: distance between lines; z: the profiles' z, written in every
// record; pass_mode: as in intbal; family: 1 lines of constant x, any other
// value lines of constant y; join_limit: longest joining path kept.
void optim0(const float& step, const float& z, const int& pass_mode, const int& family,
            const float& join_limit);

// ---- Parts of the linking, also used by tests and fuzz targets -----------

inline constexpr int kLinkMaxPoints = 250000;
inline constexpr int kLinkMaxPieces = 4999;

struct LinkPieces {
  std::vector<float> x, y;
  std::vector<int> profile;
  std::vector<int> first, last;  // per piece, indexes of its first and last point
};

struct PieceRead {
  enum Kind { ok, overflow, bad_record } kind = ok;
  int points = 0;  // for the overflow line: the point count
  int piece = 0;   // and the piece number
};
// Reads intsec.tmp records from the unit to the end of the file.
PieceRead read_pieces(int unit, LinkPieces& p);

struct LinkParams {
  float step = 0;
  float z = 0;
  int pass_mode = 1;
  int family = 1;
  float join_limit = 0;
};
// Writes the pieces (at least one) in their cutting order to `out`.
void link_pieces(const LinkPieces& p, const LinkParams& params, const WorkFile& out);

}  // namespace kvl::machining
