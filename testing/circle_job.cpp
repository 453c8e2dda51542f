/*
 * Generates a job's zone files, level table and stock grid from one circle layout. The record
 * builder and the box take their column count from the same helper, so circles and box agree, and
 * the stock samples are spread over that box.
 */
#include "testing/circle_job.h"

#include <cmath>

namespace kvl::testing {

namespace {

// Smallest c with c * c >= circles: 10 circles give 4 columns, 0 circles give 1.
int columns(const CircleLayout& l) {
  int c = 1;
  while (c * c < l.circles) ++c;
  return c;
}

}  // namespace

std::vector<Record> circle_zone(const CircleLayout& l) {
  std::vector<Record> records;
  const int cols = columns(l);
  // One point closes the circle, so 90 points make 89 steps; i = 89 wraps to angle 0 and repeats
  // the first point exactly.
  const int steps = l.points - 1;
  for (int k = 0; k < l.circles; ++k) {
    const float cx = static_cast<float>(k % cols) * l.spacing, cy = static_cast<float>(k / cols) * l.spacing;
    records.push_back({99999.0f, 99999.0f, 99999.0f});
    for (int i = 0; i < l.points; ++i) {
      const double a = 2.0 * 3.14159265358979323846 * (i % steps) / steps;
      records.push_back({cx + l.radius * static_cast<float>(std::cos(a)), cy + l.radius * static_cast<float>(std::sin(a)),
                         0.0f});
    }
  }
  return records;
}

std::vector<float> circle_box(const CircleLayout& l) {
  const int cols = columns(l);
  // Rounds up for a part-filled last row: 10 circles in 4 columns take 3 rows, and with the
  // default sizes the box is -4, -4, 64, 44.
  const int rows = (l.circles + cols - 1) / cols;
  return {-l.radius, -l.radius, static_cast<float>(cols - 1) * l.spacing + l.radius,
          static_cast<float>(rows - 1) * l.spacing + l.radius};
}

void write_circle_zones(const ContprepJob& job, const CircleLayout& l) {
  std::vector<std::pair<int, float>> lines;
  for (int level = 1; level <= l.levels; ++level) lines.emplace_back(level, static_cast<float>(-level));
  job.levels(lines);
  // Built once, since the records don't depend on level or zone; the height is given by the level
  // table alone.
  const std::string bytes = framed_file(circle_zone(l));
  for (int level = 1; level <= l.levels; ++level)
    for (int zone = 1; zone <= l.zones; ++zone) job.put_tmp(ContprepJob::zone_name(level, zone), bytes);
}

void write_stock_over(const ContprepJob& job, const CircleLayout& l, int samples) {
  const std::vector<float> box = circle_box(l);
  // Every second (u, z) record of a profile is a sample.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(samples))));
  std::vector<StockProfile> profiles;
  for (int i = 0; i < side; ++i) {
    StockProfile p;
    // Dividing by side - 1 puts the first and last profiles on the box's edges. For 1000 samples
    // side is 32, which gives 1024 grid points.
    p.c = box[0] + (box[2] - box[0]) * static_cast<float>(i) / static_cast<float>(side - 1);
    for (int j = 0; j < side; ++j) {
      const float u = box[1] + (box[3] - box[1]) * static_cast<float>(j) / static_cast<float>(side - 1);
      // Written twice, so that taking every second record still meets each grid point once.
      p.samples.emplace_back(u, 10.0f);
      p.samples.emplace_back(u, 10.0f);
    }
    profiles.push_back(p);
  }
  job.stock(profiles);
}

}  // namespace kvl::testing
