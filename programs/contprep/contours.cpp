/*
 * Reads contour files into a store and finds the zone files of the levels. load_contours reports
 * its result as an Outcome, and read_contours builds on it for callers that want a stop instead.
 * walk_zone_files makes each name with zone_file, tests that the file exists and hands it to the
 * visitor. An empty name means that the level or zone cannot be named, and it counts as a file
 * that does not exist.
 */
#include "programs/contprep/contours.h"

#include <bit>

#include "machining/trace/fileunits.h"
#include "platform/text.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/records.h"
#include "support/core/gcompt.h"

namespace kvl::contprep {

using workfiles::Next;
using workfiles::Outcome;

namespace {

// A break starts a new contour only once this many points were read.
constexpr int kPointsBeforeBreaks = 2;

}  // namespace

Outcome load_contours(std::string_view name, ContourStore& store) {
  store.clear();
  workfiles::RecordReader reader;
  if (!reader.open(name)) return Outcome::missing();
  float x = 0.0f, y = 0.0f;
  int third = 0;  // not used: read as bits, so that any value passes
  int current = 0;  // points of the current contour
  Next n;
  while ((n = reader.next_finite(x, y, third)) == Next::record) {
    if (workfiles::is_break(x)) {
      // The first test counts the points of the whole file, the second those of the open contour.
      // With one point, a break and two more points, the break sees a size of 1 and is ignored, so
      // a single contour ends at 3.
      if (static_cast<int>(store.x.size()) >= kPointsBeforeBreaks && current > 0) {
        // Checked before the push, so 499 contours fit and the end of a 500th fails.
        if (store.count() == kMaxContours) return Outcome::fail(kTooManyContours);
        // The size after the contour's last point is that point's index counted from 1, the form
        // that ends holds.
        store.ends.push_back(static_cast<int>(store.x.size()));
        current = 0;
      }
      continue;
    }
    if (static_cast<int>(store.x.size()) == kMaxContourPoints) return Outcome::fail(kTooManyPoints);
    store.x.push_back(x);
    store.y.push_back(y);
    ++current;
  }
  // A failure leaves the points read so far in the store without an end for the open contour, so
  // the store is no result then.
  if (n == Next::failed) return reader.outcome();
  if (current > 0) {
    if (store.count() == kMaxContours) return Outcome::fail(kTooManyContours);
    store.ends.push_back(static_cast<int>(store.x.size()));
  }
  return Outcome::ok();
}

void read_contours(std::string_view name, ContourStore& store) {
  const Outcome o = load_contours(name, store);
  if (o.kind == Outcome::absent) workfiles::stop_run(workfiles::cannot_be_read(name, 1));
  (void)workfiles::settle(o);
}

std::string zone_file(int level, int zone) {
  char name[workfiles::kNameLength];
  if (workfiles::nompm(level, zone, platform::FText(name)) != platform::kOk) return {};
  return workfiles::tmp_path(platform::CFText(name).trimmed());
}

namespace {

bool exists(const std::string& name) {
  if (name.empty()) return false;
  int found = 0;
  machining::existf(platform::ftext(name), found);
  return found == 1;
}

}  // namespace

void walk_zone_files(const workfiles::LevelTable& levels,
                     const std::function<void(int level, int zone, const std::string& name)>& visit) {
  support::compteur(levels.count, 0);
  for (int level = 1; level <= levels.count; ++level) {
    if (!exists(zone_file(level, 1))) continue;
    support::compteur(levels.count, level);
    for (int zone = 1; zone <= workfiles::kMaxZone; ++zone) {
      const std::string name = zone_file(level, zone);
      // A gap ends the level: with zones 1, 2 and 4 present, zone 4 is not visited.
      if (!exists(name)) break;
      visit(level, zone, name);
    }
  }
}

}  // namespace kvl::contprep
