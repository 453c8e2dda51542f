// Items filed under square cells of one size, for the searches of the
// contour tests that look only at what lies near a point: an item (an id
// from 0: a stock-contact point, a segment) is filed under one or more
// cells; the ids of one cell come out in ascending order, so a search can
// stop at the first hit in index order.
//
// A cell number is floor(v / size), computed in double and clamped to
// +-2^30: the mapping never decreases with v, so every value within a
// window [a, b] lies in the cells cell(a) .. cell(b). Values far out share
// the clamped cells, which a search near ordinary values never reaches.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvl::levpocket {

class CellIndex {
 public:
  // size must be positive and finite.
  explicit CellIndex(double size) : size_(size) {}

  double size() const { return size_; }
  std::int64_t cell(double v) const;

  // Files the id under the cell; before build().
  void add(std::int64_t cx, std::int64_t cy, int id) { entries_.push_back({key(cx, cy), id}); }
  // Sorts the cells; add() no more after it.
  void build();

  // The ids filed under the cell, ascending (each once per add).
  std::span<const int> at(std::int64_t cx, std::int64_t cy) const;

 private:
  static std::uint64_t key(std::int64_t cx, std::int64_t cy);

  double size_;
  std::vector<std::pair<std::uint64_t, int>> entries_;
  std::vector<int> ids_;
  // Per filled cell its first id and count in ids_: in a table of the
  // filled cells' range when that range is compact, else by key.
  std::unordered_map<std::uint64_t, std::pair<int, int>> cells_;
  std::vector<std::pair<int, int>> dense_;
  std::int64_t dx0_ = 0, dy0_ = 0, dnx_ = 0, dny_ = 0;
};

}  // namespace kvl::levpocket
