/*
 * Streams the pieces of one file past a boundary held in memory and keeps or drops each piece by
 * its first point. ctppmm loads the boundary, lets select_pieces write the copy and deletes the
 * input last, so a stop before that leaves the input in place. The two workers only report an
 * Outcome; settle turns a failure into a stop.
 */
#include "programs/contprep/ctppmm.h"

#include <string>

#include "machining/geometry/inside.h"
#include "machining/trace/fileunits.h"
#include "programs/contprep/scratch.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/rewrite.h"

namespace kvl::contprep {

using workfiles::Next;
using workfiles::Outcome;

namespace {

constexpr float kPenUpY = 90000.0f;  // y of a boundary record that is a pen-up marker
constexpr float kOpening = workfiles::kBreakValue;
constexpr int kInside = 0;  // ptdans mode

bool exists(const char* file) {
  int found = 0;
  machining::existf(platform::ftext(workfiles::tmp_path(file)), found);
  return found == 1;
}

}  // namespace

Outcome load_boundary(Boundary& boundary) {
  boundary = Boundary{};
  workfiles::RecordReader reader;
  if (!reader.open(workfiles::tmp_path(kBoundaryFile))) return Outcome::missing();
  float x = 0.0f, y = 0.0f, z = 0.0f;
  Next n;
  while ((n = reader.next_finite(x, y, z)) == Next::record) {
    // The end test comes before the limit test, so 10000 records and then an end record still
    // load, while a pen-up marker as record 10001 fails.
    if (x > workfiles::kBreakX && y != kPenUpY) break;
    if (boundary.count() == kMaxBoundaryRecords) {
      boundary = Boundary{};
      return Outcome::fail(kTooManyBoundaryRecords);
    }
    boundary.x.push_back(x);
    boundary.y.push_back(y);
  }
  // A failed read drops the points read so far; an end record or the end of the file keeps them.
  if (n == Next::failed) {
    boundary = Boundary{};
    return reader.outcome();
  }
  return Outcome::ok();
}

Outcome select_pieces(const Boundary& boundary, bool& selected) {
  selected = false;
  workfiles::Rewrite out;
  if (!out.begin(workfiles::tmp_path(kSelectionFile), platform::RecordForm::unformatted))
    return Outcome::fail(cannot_be_written(kSelectionFile));
  workfiles::RecordReader pieces;
  if (!pieces.open(workfiles::tmp_path(kPieceFile))) return Outcome::fail(workfiles::cannot_be_read(kPieceFile, 1));
  int header_a = 0, header_b = 0;  // not used
  Next n = pieces.next(header_a, header_b);
  bool tested = false, taken = false;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // n brings in the header's result: an empty file skips the loop as one without pieces, and a
  // failure stays in n for the check below.
  while (n == Next::record && (n = pieces.next_finite(x, y, z)) == Next::record) {
    if (workfiles::is_break(x)) {
      tested = taken = false;
      continue;
    }
    // Only the first point after a break is tested. With the square 0..10, the piece (5, 5), (50,
    // 5) is tested at (5, 5) and both points are copied. The opening record waits for this test,
    // so two breaks in a row write nothing.
    if (!tested) {
      tested = true;
      int inside = 0;
      machining::ptdans(kInside, x, y, inside, boundary.count(), boundary.x.data(), boundary.y.data());
      taken = inside == 1;
      if (taken && !out.wrote(workfiles::write_contour_record(out.unit(), kOpening, kOpening, kOpening)))
        return Outcome::fail(cannot_be_written(kSelectionFile));
    }
    if (!taken) continue;
    if (!out.wrote(workfiles::write_contour_record(out.unit(), x, y, z))) return Outcome::fail(cannot_be_written(kSelectionFile));
    selected = true;
  }
  if (n == Next::failed) return pieces.outcome();
  (void)pieces.close();
  if (!selected) {
    out.discard();
    // A selection left by an earlier run must go too, or it would pass for the result of this one.
    if (!delete_tmp_file(kSelectionFile)) return Outcome::fail(cannot_be_written(kSelectionFile));
    return Outcome::ok();
  }
  if (!out.wrote(workfiles::write_contour_record(out.unit(), kOpening, kOpening, kOpening)) || !out.commit())
    return Outcome::fail(cannot_be_written(kSelectionFile));
  return Outcome::ok();
}

void ctppmm() {
  if (!exists(kPieceFile)) return;
  Boundary boundary;
  if (!workfiles::settle(load_boundary(boundary))) return;
  if (boundary.count() == 0) return;
  bool selected = false;
  (void)workfiles::settle(select_pieces(boundary, selected));
  if (!delete_tmp_file(kPieceFile)) workfiles::stop_run(std::string(kPieceFile) + ": cannot be deleted");
}

}  // namespace kvl::contprep
