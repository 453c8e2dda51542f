// contchain's piece table and point file from arbitrary bytes: the first
// byte splits the input into kvlcon.tab (text) and kvlcon.res (16-byte
// records); every level is read, its points taken and chained. A damaged
// file ends in a failed outcome (the run's stop), never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/scratch_file.h"
#include "programs/contchain/chaining.h"
#include "programs/contchain/inputs.h"
#include "testing/name_table_test.h"

using namespace kvl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchDir dir("contchain", {"kvlcon.tab", "kvlcon.res"});
  static fuzz::QuietConsole quiet;
  static support::NameTable names;
  names.vars["TMP"] = dir.path();
  if (size == 0) return 0;
  const std::size_t split = size > 1 ? (data[0] * (size - 1)) / 255 : 0;
  if (!dir.write("kvlcon.tab", data + 1, split) || !dir.write("kvlcon.res", data + 1 + split, size - 1 - split))
    return 0;

  contchain::PointFile points;
  contchain::PieceReader pieces;
  if (!points.open() || !pieces.open()) return 0;
  pieces.set_point_records(points.records());
  std::vector<contchain::PieceLine> lines;
  contchain::LevelPieces level;
  contchain::Chain chain;
  const int reverse = (data[0] & 1) ? -1 : 1;
  for (;;) {
    bool got = false;
    if (!pieces.next_level(lines, got).is_done() || !got) break;
    level.pieces.clear();
    level.points.clear();
    bool failed = false;
    for (const contchain::PieceLine& line : lines) {
      if (level.points.size() + static_cast<std::size_t>(line.length()) + 1 > contchain::kChainCapacity) {
        failed = true;
        break;
      }
      contchain::Piece p{line.first, line.last, line.direction * reverse, line.line,
                         static_cast<int>(level.points.size())};
      for (int i = line.first; i <= line.last && !failed; ++i) {
        contchain::Point3 q;
        failed = !points.read(i, q).is_done();
        level.points.push_back(q);
      }
      level.pieces.push_back(p);
    }
    if (failed) break;
    (void)contchain::chain_level(level, 2.0f, chain);
  }
  pieces.close();
  points.close();
  return 0;
}
