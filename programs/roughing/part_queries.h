// The part-model queries of the roughing, behind one seam: the tool height
// at a point, the heights along a segment and the highest height along a
// segment, by default those of the machining library over the loaded part
// model. Unit tests and benchmarks put heights from a table in their place.
//
// Heights are those of the tool's reference point; -99999 means no part
// under the tool. `e` is the extra allowance (0 in every call of the
// roughing but the links' lift margin). The points of a profile come out
// as x, y, z triples from the first end to the second, at most `step`
// apart; a step of 0 is taken as 1 and written back, as the library does.
#pragma once

#include <functional>
#include <vector>

namespace kvl::levrough {

inline constexpr float kNoHeight = -99999.0f;

struct PartQueries {
  // Height at (x, y); flag 1 when the query overflowed (z then unchanged).
  std::function<void(float x, float y, float e, float& z, int& flag)> zpoint;
  // Profile of heights along the segment; no points after an overflow.
  std::function<void(float x1, float y1, float x2, float y2, float e, float& step, std::vector<float>& xyz)>
      projsegb;
  // Highest height along the segment, missing heights (and no points)
  // taken as zdef.
  std::function<void(float x1, float y1, float x2, float y2, float& zmax, float zdef, float e, float& step)>
      projpts;
};

// Replaces the queries (an empty function keeps the library's one).
void set_part_queries(PartQueries queries);
// Back to the library's queries.
void reset_part_queries();
// The library's own queries (for a replacement that counts or times them).
PartQueries library_part_queries();

// The queries through the seam.
void part_zpoint(float x, float y, float e, float& z, int& flag);
void part_projsegb(float x1, float y1, float x2, float y2, float e, float& step, std::vector<float>& xyz);
void part_projpts(float x1, float y1, float x2, float y2, float& zmax, float zdef, float e, float& step);

// The highest height along the segment, with a step of 1/100 of its
// length and no extra allowance (zmaxpts of the profile: -100000000 when
// there is none).
float highest_along(float x1, float y1, float x2, float y2);

}  // namespace kvl::levrough
