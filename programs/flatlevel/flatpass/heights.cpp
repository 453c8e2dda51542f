/*
 * Answers height queries from one current source and reduces rows of samples to single values.
 * Queries go through part_heights, which picks the source installed by a HeightsScope or else the
 * part model. The model's failures come back as very high samples, so callers need no separate
 * error path.
 */
#include "programs/flatlevel/flatpass/heights.h"

#include <algorithm>
#include <cmath>

#include "machining/partmodel/toolheight.h"

namespace kvl::flatlevel {

namespace {

constexpr float kNoAllowance = 0.0f;
constexpr float kPieceLength = 100.0f;  // projsegb walks a segment in pieces of this length
constexpr float kZbasStart = 99999.0f;
constexpr float kZmaxappStart = -1.0e7f;

// The part model of the job, through the tool height queries.
class ModelHeights final : public PartHeights {
 public:
  float point(float x, float y) override {
    float z = kNoPart;
    int flag = 0;
    machining::zpoint(x, y, kNoAllowance, z, flag);
    return flag != 0 ? kBlockedHeight : z;
  }

  void segment(float x1, float y1, float x2, float y2, float step, std::vector<Sample>& out) override {
    out.clear();
    float st = step > 0.0f ? step : 1.0f;
    const double length = std::hypot(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
    // projsegb gives at most length / step + one per piece + 1 points.
    const double bound = length / st + length / kPieceLength + 8.0;
    // The negated test also catches a NaN or infinite length before the cast to int. For length
    // 250 and step 0.5 the bound is 500 + 2.5 + 8, so 510 samples.
    if (!(bound <= kMaxSegmentSamples)) return blocked(x1, y1, x2, y2, out);
    const int capacity = static_cast<int>(bound);
    work_.resize(static_cast<std::size_t>(3 * capacity));
    int n = 0;
    machining::projsegb(x1, y1, x2, y2, kNoAllowance, st, work_.data(), capacity, n);
    if (n <= 0) return blocked(x1, y1, x2, y2, out);
    out.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(3 * i);
      out[static_cast<std::size_t>(i)] = {work_[k], work_[k + 1], work_[k + 2]};
    }
  }

 private:
  // Two samples, because zhaut skips the last one and must still see a blocked height.
  static void blocked(float x1, float y1, float x2, float y2, std::vector<Sample>& out) {
    out.assign({{x1, y1, kBlockedHeight}, {x2, y2, kBlockedHeight}});
  }
  // Kept between calls to reuse its storage, so calls must not overlap.
  std::vector<float> work_;
};

ModelHeights& model_heights() {
  static ModelHeights* model = new ModelHeights;  // process lifetime
  return *model;
}

PartHeights* installed = nullptr;

}  // namespace

PartHeights& part_heights() { return installed != nullptr ? *installed : model_heights(); }

// Only the address is kept: the source must outlive the scope, and nested scopes must end in
// reverse order.
HeightsScope::HeightsScope(PartHeights& source) : previous_(installed) { installed = &source; }
HeightsScope::~HeightsScope() { installed = previous_; }

float zpoint_at(float x, float y) { return part_heights().point(x, y); }

void projsegb_along(float x1, float y1, float x2, float y2, float step, std::vector<Sample>& out) {
  part_heights().segment(x1, y1, x2, y2, step, out);
}

float zhaut(const std::vector<Sample>& samples) {
  float z = kNoPart;
  // Heights 5, 7, 9 give 7; writing i + 1 keeps an empty row from wrapping below zero.
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) z = std::max(z, samples[i].z);
  return z;
}

Sample zbas(const std::vector<Sample>& samples) {
  // Blocked samples lie above this start value, so a row of nothing else returns it unchanged. On
  // ties the first sample wins.
  Sample low{kZbasStart, kZbasStart, kZbasStart};
  for (std::size_t i = 0; i + 1 < samples.size(); ++i)
    if (samples[i].z < low.z) low = samples[i];
  return low;
}

float zmaxapp(const std::vector<Sample>& samples, float margin) {
  float z = kZmaxappStart;
  if (samples.empty()) return z;
  const Sample& end = samples.back();
  // Distance is straight to the end and must exceed the margin: with samples at x = 0, 1, 2 and
  // margin 1, only x = 0 counts.
  for (const Sample& s : samples)
    if (std::hypot(s.x - end.x, s.y - end.y) > margin) z = std::max(z, s.z);
  return z;
}

}  // namespace kvl::flatlevel
