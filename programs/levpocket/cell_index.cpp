/*
 * Turns (cell, id) entries into runs of ids that can be fetched by cell. key() packs two cell
 * numbers into one sortable word, and build() sorts the entries, lays the ids end to end in ids_
 * and notes each run's start and count. at() then answers from the table or the hash map,
 * whichever build() filled.
 */
#include "programs/levpocket/cell_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvl::levpocket {

namespace {

constexpr double kCellLimit = 1073741824.0;  // 2^30
constexpr std::int64_t kCellBias = 1LL << 31;
// A table of the filled cells' range when it holds at most this many cells,
// or this many per item.
constexpr double kDenseMinimum = 4096.0;
constexpr double kDensePerItem = 4.0;

}  // namespace

std::int64_t CellIndex::cell(double v) const {
  const double c = std::floor(v / size_);
  // Clamping comes before the cast because converting a double outside the integer's range is
  // undefined.
  if (!(c > -kCellLimit)) return -static_cast<std::int64_t>(kCellLimit);  // also NaN
  if (c > kCellLimit) return static_cast<std::int64_t>(kCellLimit);
  return static_cast<std::int64_t>(c);
}

std::uint64_t CellIndex::key(std::int64_t cx, std::int64_t cy) {
  // The bias makes clamped cell numbers non-negative and below 2^32, so the halves cannot mix:
  // cell (-1, 0) packs as 0x7fffffff and 0x80000000.
  return (static_cast<std::uint64_t>(cx + kCellBias) << 32) | static_cast<std::uint64_t>(cy + kCellBias);
}

void CellIndex::build() {
  // Sorting by key, then id, joins each cell's entries and puts its ids in ascending order.
  std::sort(entries_.begin(), entries_.end());
  ids_.resize(entries_.size());
  cells_.clear();
  dense_.clear();
  std::vector<std::pair<std::uint64_t, std::pair<int, int>>> filled;
  for (std::size_t i = 0; i < entries_.size();) {
    std::size_t j = i;
    while (j < entries_.size() && entries_[j].first == entries_[i].first) {
      ids_[j] = entries_[j].second;
      ++j;
    }
    // Entries (A,2), (A,5), (B,1) give ids_ 2, 5, 1 with A at {0, 2} and B at {2, 1}.
    filled.push_back({entries_[i].first, {static_cast<int>(i), static_cast<int>(j - i)}});
    i = j;
  }
  entries_.clear();
  entries_.shrink_to_fit();
  if (filled.empty()) return;

  // The filled cells in a compact range (at most a few times as many cells
  // as items) go into a table of that range: a look-up is then an index.
  std::int64_t x0 = INT64_MAX, x1 = INT64_MIN, y0 = INT64_MAX, y1 = INT64_MIN;
  for (const auto& f : filled) {
    const std::int64_t cx = static_cast<std::int64_t>(f.first >> 32) - kCellBias;
    const std::int64_t cy = static_cast<std::int64_t>(f.first & 0xffffffffULL) - kCellBias;
    x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
  }
  const double span = static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1);
  // 500 ids allow 4096 cells, 2000 allow 8000; one far item can stretch the range past that and
  // force the map.
  if (span <= std::max(kDenseMinimum, kDensePerItem * static_cast<double>(ids_.size()))) {
    dx0_ = x0, dy0_ = y0, dnx_ = x1 - x0 + 1, dny_ = y1 - y0 + 1;
    dense_.assign(static_cast<std::size_t>(dnx_ * dny_), {0, 0});
    for (const auto& f : filled) {
      const std::int64_t cx = static_cast<std::int64_t>(f.first >> 32) - kCellBias - dx0_;
      const std::int64_t cy = static_cast<std::int64_t>(f.first & 0xffffffffULL) - kCellBias - dy0_;
      dense_[static_cast<std::size_t>(cx * dny_ + cy)] = f.second;
    }
    return;
  }
  cells_.reserve(filled.size());
  for (const auto& f : filled) cells_.emplace(f.first, f.second);
}

std::span<const int> CellIndex::at(std::int64_t cx, std::int64_t cy) const {
  std::pair<int, int> c{0, 0};
  if (!dense_.empty()) {
    cx -= dx0_, cy -= dy0_;
    // Without the cy test, a cell past the end of its row would read the next row's ids.
    if (cx < 0 || cy < 0 || cx >= dnx_ || cy >= dny_) return {};
    c = dense_[static_cast<std::size_t>(cx * dny_ + cy)];
  } else {
    const auto it = cells_.find(key(cx, cy));
    if (it == cells_.end()) return {};
    c = it->second;
  }
  return {ids_.data() + c.first, static_cast<std::size_t>(c.second)};
}

}  // namespace kvl::levpocket
