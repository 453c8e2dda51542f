/*
 * Carries a contour chaining run from start-up to the closing of its files, with ContchainRun
 * holding the state between the steps. show_banner needs the level count from read_switches, and
 * chain_next_level needs the open readers, the options and the link limit from open_inputs. Each
 * call of chain_next_level takes one level: short pieces go to the residue file, the others are
 * gathered in run.level, linked into run.chain and handed to ecrplan. Once it returns false,
 * finish can follow.
 */
#include "programs/contchain/run.h"

#include <string>

#include "machining/trace/chtexg.h"
#include "machining/trace/errtrace.h"
#include "platform/console.h"
#include "platform/text.h"
#include "programs/contchain/plan.h"
#include "support/core/gcompt.h"

namespace kvl::contchain {

namespace {

using workfiles::settle;
using workfiles::stop_run;

constexpr std::string_view kPlaceholder = "toto";

// The points of the line's piece, appended to `points`.
void read_points(const ContchainRun& run, const PieceLine& line, std::vector<Point3>& points) {
  // Both ends count, so a line from 10 to 12 gives three points, one more than last minus first.
  for (int i = line.first; i <= line.last; ++i) {
    Point3 p;
    settle(run.points.read(i, p));
    points.push_back(p);
  }
}

}  // namespace

void check_version(std::string_view version) {
  if (version.substr(0, kPlaceholder.size()) == kPlaceholder) stop_run("bad sccsid");
}

void start_trace(ContchainRun&) {
  machining::set_version_text(kVersion);
  // The check reads the text held in kvlsccs, not kVersion itself, so it must follow the line
  // above.
  check_version(platform::CFText(machining::kvlsccs.version).view());
  machining::errinit(0);
}

void read_switches(ContchainRun& run) {
  run.reverse = reverse_switch();
  run.level_count = read_level_count();
}

void show_banner(ContchainRun& run) {
  char text[machining::kVersionTextLength];
  int length = 0;
  machining::txtg(kBannerText, platform::FText(text), length);
  platform::console_out("   \n");
  platform::console_out(std::string(text, static_cast<std::size_t>(length)) + "  1\n");
  platform::console_out("       \n");
  support::compteur(run.level_count, 0);
}

void open_inputs(ContchainRun& run) {
  run.residue.create();
  if (!run.pieces.open()) stop_run("kvlcon.tab ???");
  if (!run.points.open()) stop_run("kvlcon.res ???");
  // The number of point records can be asked for once kvlcon.res is open, so the piece reader gets
  // it here.
  run.pieces.set_point_records(run.points.records());
  if (!settle(load_opt01(run.options))) stop_run("opt01 not exist.");
  run.options.tolerance = clamped_tolerance(run.options.tolerance);
  run.link_limit = kLinkFactor * run.options.link_distance;
  Point3 header;
  settle(run.points.read(1, header));
}

bool chain_next_level(ContchainRun& run) {
  bool got = false;
  settle(run.pieces.next_level(run.lines, got));
  if (!got) return false;

  LevelPieces& level = run.level;
  // run.level is reused from level to level; points left from the last one would shift the offsets
  // and enter this chain too.
  level.pieces.clear();
  level.points.clear();
  std::vector<Point3> residue;
  for (const PieceLine& line : run.lines) {
    if (line.length() < run.options.min_length) {
      residue.clear();
      read_points(run, line, residue);
      for (const Point3& p : residue) run.residue.append(p);
      continue;
    }
    // Every point of an entered piece goes into the chain: more than the
    // chain holds is refused before any is read.
    if (level.points.size() + static_cast<std::size_t>(line.length()) + 1 > static_cast<std::size_t>(kChainCapacity))
      stop_run(chain_overflow(line.line));
    Piece piece;
    piece.first = line.first;
    piece.last = line.last;
    piece.direction = line.direction * run.reverse;
    piece.line = line.line;
    // The offset is the number of points gathered before this piece is read: pieces of 4 and 3
    // points get offsets 0 and 4. Taken after read_points it would be the piece's end.
    piece.offset = static_cast<int>(level.points.size());
    read_points(run, line, level.points);
    level.pieces.push_back(piece);
  }

  // A result of 0 or more is the index of the piece to name in the overflow stop; a negative one
  // lets the level go on to its plan file.
  if (const int over = chain_level(level, run.link_limit, run.chain); over >= 0)
    stop_run(chain_overflow(level.pieces[static_cast<std::size_t>(over)].line));
  ++run.plan;
  const Chain& c = run.chain;
  ecrplan(run.options.tag, run.options.tolerance, run.plan, c.size(), c.x.data(), c.y.data(), c.z.data());
  support::compteur(run.level_count, run.plan);
  return true;
}

void finish(ContchainRun& run) {
  run.residue.close();
  run.pieces.close();
  run.points.close();
  // With a level count of 0 the bar gets 1 as its position.
  support::compteur(run.level_count, run.level_count > 0 ? run.level_count : 1);
  machining::errfin();
}

}  // namespace kvl::contchain
