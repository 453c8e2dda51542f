/*
 * Builds the signed entity list from the preset numbers and a text file, then answers lookups with
 * a linear search that stops at the first match.
 */
#include "programs/flatlevel/selection.h"

#include <cstdlib>

#include "programs/workfiles/reader.h"

namespace kvl::flatlevel {

SurfaceSelection::SurfaceSelection() {
  entries_.reserve(kSelectionSize);
  for (int k = 1; k <= kSelectionPreset; ++k) entries_.push_back(k);
}

bool SurfaceSelection::add(int number) {
  if (count() >= kSelectionSize) return false;
  entries_.push_back(number);
  return true;
}

int SurfaceSelection::sign(int entity) const {
  // The value is widened before its absolute value is taken, because the most negative int has no
  // positive int counterpart.
  const long long wanted = std::llabs(static_cast<long long>(entity));
  for (const int e : entries_)
    if (std::llabs(static_cast<long long>(e)) == wanted) return e > 0 ? 1 : e < 0 ? -1 : 0;
  return 0;
}

SurfaceSelection read_selection(const std::string& name) {
  SurfaceSelection selection;
  workfiles::TextReader reader;
  if (!reader.open(name)) return selection;
  int number = 0;
  while (selection.count() < kSelectionSize && reader.line(number) == workfiles::Next::record) selection.add(number);
  (void)reader.close();
  return selection;
}

}  // namespace kvl::flatlevel
