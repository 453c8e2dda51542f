// Part heights for the flat pass: the one seam through which every routine
// of the pass asks how high the part stands, and the helpers that read a
// row of sampled heights.
//
// A height is the tool height over the part model at a place (zpoint), the
// level Z of a flat face where the tool stands on it; kNoPart (-99999)
// where no part lies under the tool. A row of samples along a segment comes
// from projsegb: points at most `step` apart (a step of 0 or below counts
// as 1), from the first end to the second, each with its height; a segment
// shorter than 0.01 gives its two ends at the first end's height.
//
// The model answers through machining/partmodel/toolheight.h with the extra
// allowance 0. When it cannot answer (its tables overflow, or a segment
// would need more samples than kMaxSegmentSamples), the place counts as
// blocked: kBlockedHeight, above every level, so that no ring, run, link or
// entry is laid where the part is unknown.
//
// Tests, fuzz targets and benchmarks install their own source with
// HeightsScope; the model is the source otherwise. Not reentrant.
#pragma once

#include <vector>

namespace kvl::flatlevel {

inline constexpr float kNoPart = -99999.0f;
inline constexpr float kBlockedHeight = 1.0e6f;
inline constexpr int kMaxSegmentSamples = 1000000;

struct Sample {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

class PartHeights {
 public:
  virtual ~PartHeights() = default;
  // The height at (x, y).
  virtual float point(float x, float y) = 0;
  // The samples of the segment, replacing `out`'s content.
  virtual void segment(float x1, float y1, float x2, float y2, float step, std::vector<Sample>& out) = 0;
};

// The source in use.
PartHeights& part_heights();

// Installs a source for the scope's lifetime.
class HeightsScope {
 public:
  explicit HeightsScope(PartHeights& source);
  ~HeightsScope();
  HeightsScope(const HeightsScope&) = delete;
  HeightsScope& operator=(const HeightsScope&) = delete;

 private:
  PartHeights* previous_;
};

// The height at a point and the samples of a segment, from the source in use.
float zpoint_at(float x, float y);
void projsegb_along(float x1, float y1, float x2, float y2, float step, std::vector<Sample>& out);

// The highest height of the first n - 1 samples (-99999 when none).
float zhaut(const std::vector<Sample>& samples);
// The lowest height of the first n - 1 samples and its place (99999 when
// none, at (99999, 99999)).
Sample zbas(const std::vector<Sample>& samples);
// The highest height of the samples farther than `margin` from the last
// sample (-1e7 when none).
float zmaxapp(const std::vector<Sample>& samples, float margin);

}  // namespace kvl::flatlevel
