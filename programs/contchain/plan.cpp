/*
 * Turns one level's chain into a plan file in a single pass. ecrplan gathers points until a break
 * or the length limit, then hands the polyline to PlanWriter, which splits it into chunks and
 * thins each through filtpts. The writer keeps the first failed status and skips later records, so
 * ecrplan can test it in its loop and once more before closing. A failed write or close removes
 * the file before the run stops.
 */
#include "programs/contchain/plan.h"

#include <vector>

#include "machining/geometry/thinning.h"
#include "machining/trace/fileunits.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/stops.h"

namespace kvl::contchain {

namespace {

constexpr int kNameRoom = 20;

struct PlanPoint {
  float x, y, z;
};

// Writes one plan file's records; the first failed status stops the writing.
class PlanWriter {
 public:
  PlanWriter(int unit, int tag, float tolerance) : unit_(unit), tag_(tag), tolerance_(tolerance) {}

  bool ok() const { return status_ == platform::kOk; }

  void polyline(const std::vector<PlanPoint>& points) {
    // Breaks in a row, or one at the start of the chain, reach here with nothing gathered and must
    // not leave a bare pair of markers.
    if (points.empty()) return;
    marker();
    // Chunks share no point: 1200 points are thinned as 500, 500 and 200, each on its own.
    for (std::size_t s = 0; s < points.size() && ok(); s += kChunkPoints) {
      const std::size_t n = std::min<std::size_t>(kChunkPoints, points.size() - s);
      chunk(points.data() + s, static_cast<int>(n));
    }
    marker();
  }

 private:
  void record(float x, float y, float z, int tag) {
    if (ok()) status_ = platform::write_unformatted(unit_, x, y, z, tag);
  }
  void marker() { record(kMarkerValue, kMarkerValue, kMarkerValue, kMarkerTag); }

  // The chunk's first point, what filtpts keeps of it, its last point.
  void chunk(const PlanPoint* p, int n) {
    xs_.resize(static_cast<std::size_t>(n) + 1);
    ys_.resize(xs_.size());
    zs_.resize(xs_.size());
    xo_.resize(xs_.size());
    yo_.resize(xs_.size());
    zo_.resize(xs_.size());
    for (int i = 0; i < n; ++i) xs_[i] = p[i].x, ys_[i] = p[i].y, zs_[i] = p[i].z;
    int kept = 0;
    machining::filtpts(tolerance_, n, xs_.data(), ys_.data(), zs_.data(), kept, xo_.data(), yo_.data(), zo_.data());
    record(p[0].x, p[0].y, p[0].z, tag_);
    for (int i = 0; i < kept; ++i) record(xo_[i], yo_[i], zo_[i], tag_);
    record(p[n - 1].x, p[n - 1].y, p[n - 1].z, tag_);
  }

  int unit_;
  int tag_;
  float tolerance_;
  int status_ = platform::kOk;
  std::vector<float> xs_, ys_, zs_, xo_, yo_, zo_;
};

}  // namespace

std::string plan_name(int n) {
  char name[kNameRoom];
  platform::pad(platform::FText(name));
  // The integer width follows the digit count, since a wider field would put blanks inside the
  // name: i3 would turn 7 into "plan  7.tmp".
  const char* format = n < 10 ? "(a4,i1,a4)" : n < 100 ? "(a4,i2,a4)" : "(a4,i3,a4)";
  (void)platform::write_internal(platform::FText(name), format, "plan", n, ".tmp");
  return std::string(platform::CFText(name).trimmed());
}

void ecrplan(const int& g, const float& t, const int& n, const int& count, const float* x, const float* y,
             const float* z) {
  if (n > kMaxPlan) workfiles::stop_run("num >1000");
  if (n < 1) workfiles::stop_run("num <1");
  const std::string name = plan_name(n);
  const int unit = machining::iulibre();
  int status = unit < 0 ? platform::kNoUnit : platform::kOk;
  if (status == platform::kOk) machining::opennf(unit, platform::ftext(workfiles::tmp_path(name)), 2, status);
  if (status != platform::kOk) workfiles::stop_run(name + ": cannot be written");

  PlanWriter writer(unit, g != 0 ? g : n, t);
  std::vector<PlanPoint> polyline;
  polyline.reserve(static_cast<std::size_t>(std::min(count, kPolylinePoints)));
  for (int i = 0; i < count && writer.ok(); ++i) {
    // Only x decides; a break entry is itself never written as a point.
    if (x[i] > kBreakLimit) {
      writer.polyline(polyline);
      polyline.clear();
      continue;
    }
    // The cut waits for a further point, so exactly 9999 points stay one polyline without a
    // one-point successor. With 10001 points the first takes 9999 and the second 3: point 9999
    // again, 10000 and 10001.
    if (polyline.size() == static_cast<std::size_t>(kPolylinePoints)) {
      // Cut after 9999 points; the cut point opens the next polyline.
      const PlanPoint carried = polyline.back();
      writer.polyline(polyline);
      polyline.assign(1, carried);
    }
    polyline.push_back({x[i], y[i], z[i]});
  }
  // The last polyline has no break after it, so it is written here.
  writer.polyline(polyline);
  // A file that could not be written whole does not stay behind.
  if (!writer.ok()) {
    (void)platform::unit_close(unit, platform::CloseMode::remove);
    workfiles::stop_run(name + ": cannot be written");
  }
  // The name is copied while the unit is still connected, because a failed close needs it to
  // remove the file.
  const std::string path(platform::unit_file_name(unit));
  if (platform::unit_close(unit) != platform::kOk) {
    (void)platform::remove_file(path);
    workfiles::stop_run(name + ": cannot be written");
  }
}

}  // namespace kvl::contchain
