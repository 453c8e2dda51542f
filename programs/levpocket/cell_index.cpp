#include "programs/levpocket/cell_index.h"

#include <algorithm>
#include <cmath>

namespace kvl::levpocket {

namespace {

constexpr double kCellLimit = 1073741824.0;  // 2^30
constexpr std::int64_t kCellBias = 1LL << 31;

}  // namespace

std::int64_t CellIndex::cell(double v) const {
  const double c = std::floor(v / size_);
  if (!(c > -kCellLimit)) return -static_cast<std::int64_t>(kCellLimit);  // also NaN
  if (c > kCellLimit) return static_cast<std::int64_t>(kCellLimit);
  return static_cast<std::int64_t>(c);
}

std::uint64_t CellIndex::key(std::int64_t cx, std::int64_t cy) {
  return (static_cast<std::uint64_t>(cx + kCellBias) << 32) | static_cast<std::uint64_t>(cy + kCellBias);
}

void CellIndex::build() {
  std::sort(entries_.begin(), entries_.end());
  ids_.resize(entries_.size());
  cells_.clear();
  cells_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size();) {
    std::size_t j = i;
    while (j < entries_.size() && entries_[j].first == entries_[i].first) {
      ids_[j] = entries_[j].second;
      ++j;
    }
    cells_.emplace(entries_[i].first, std::pair<int, int>(static_cast<int>(i), static_cast<int>(j - i)));
    i = j;
  }
  entries_.clear();
  entries_.shrink_to_fit();
}

std::span<const int> CellIndex::at(std::int64_t cx, std::int64_t cy) const {
  const auto it = cells_.find(key(cx, cy));
  if (it == cells_.end()) return {};
  return {ids_.data() + it->second.first, static_cast<std::size_t>(it->second.second)};
}

}  // namespace kvl::levpocket
