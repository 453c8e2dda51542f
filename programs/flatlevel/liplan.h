// liplan: the flat contours of the part model, read from the model bases
// (basepart.bas for the entities, basevisu.bas for their points; baseusib.bas
// is opened as well), into the contour point table.
//
// The point table holds records (x, y, z, w); a record with x >= 99990 is a
// separator whose w is the entity number of the contour that follows, every
// other record a point with w its entity. A separator is put before the
// first point of each curve, so no contour is empty and no two separators
// follow each other.
//
// The walk: entities 10 to the record count of basepart.bas (value 1 of
// record 1, truncated; never past the records the base holds). An entity is
// read when its value 6 is not 3 and its value 3 is 1 (nearest integers);
// its type, value 1 + 1 truncated, takes its first point from value 9 (type
// 1) or value 8 (type 2), both records of basevisu.bas; a start of 0 or
// below, or another type, skips it. From that record on: an x that rounds to
// 99998 (as read) ends the entity, as does the end of the base; an x above
// 90000 (as read) ends the curve; any other point is moved by the inverse
// matrix of frame slot 1 (reploc), value 7 is added to its z, and, when x
// and z are then both below 80000, it counts for the highest Z of the model
// and for the entity's lowest and highest Z.
//
// At the end of an entity that added at least two records: entities below
// 20000 get their reference point (the first time): the interior point of
// their curves taken as closed contours (ptcont for one curve of at most
// 5000 points, ptcontm otherwise), or the box centre of their points when
// none is found, with the entity's highest Z. Then the selection decides:
// left out, forced in, or kept only when its Z range is within the
// tolerance. A kept entity's points all take its highest Z.
//
// Settled here where the model is damaged or too large:
//   - an entity none of whose points counts (all at 80000 or more) is
//     dropped: it has no height;
//   - a record of basepart.bas or basevisu.bas that cannot be read (or holds
//     a value that is not a number) drops the entity, with a console line
//     naming the base and the record;
//   - when the table passes 49000 records the walk ends: the entity being
//     read is dropped whole, and a console line gives how many entities
//     were not read (that one and those after it).
#pragma once

#include <vector>

#include "programs/flatlevel/loops.h"
#include "programs/flatlevel/selection.h"

namespace kvl::flatlevel {

inline constexpr int kTableFull = 49000;  // passing it ends the walk
inline constexpr int kReferenceEntities = 20000;
inline constexpr float kNoReference = 99999.0f;
inline constexpr float kNoHighest = -1000000.0f;
inline constexpr int kFirstEntityRecord = 10;

struct TablePoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;  // the entity number
};

// The reference of an entity: a point inside it and its highest Z; unset
// entries hold 99999. Finding the point is the dearest step of the level
// pass and only the undercut test needs it, for few entities: the walk keeps
// the entity's points (source) and the point is found on first use
// (FlatContours::reference), from the same points, so the result is the
// one an eager search gives.
struct Reference {
  float x = kNoReference;
  float y = kNoReference;
  float z = kNoReference;
  int source = -1;  // while the point is not found: its entry of FlatContours::sources

  bool known() const { return source >= 0 || x != kNoReference; }
};

// The points an entity's reference is found from (its curves as closed
// contours, one past each curve's end in ends) and their box, which holds
// the reference.
struct ReferenceSource {
  Box2 box;
  std::vector<float> x;
  std::vector<float> y;
  std::vector<int> ends;
};

struct FlatContours {
  std::vector<TablePoint> points;
  float highest_z = kNoHighest;
  // By entity number, below 20000; mutable as a cache: reference() finds a
  // pending point on first use.
  mutable std::vector<Reference> references;
  mutable std::vector<ReferenceSource> sources;
  std::vector<int> referenced;         // the entities that have one, in order
  int last_entity = 0;                 // the last entity record of the walk
  int entities_not_read = 0;           // after the table passed 49000 records
  int entities_dropped = 0;            // records that could not be read

  bool is_separator(std::size_t i) const { return points[i].x >= 99990.0f; }
  // The reference of the entity, its point found now if still pending.
  const Reference& reference(int entity) const;
  // True when the entity's reference is pending and its source box lies
  // clear of the box (so the reference lies outside it).
  bool reference_outside(int entity, const Box2& box) const;
};

void liplan(const float& tolerance, const SurfaceSelection& selection, FlatContours& out);

}  // namespace kvl::flatlevel
