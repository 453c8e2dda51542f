// A generated contprep job for benchmarks: levels of zones, every zone file
// holding the same K closed circles of 90 points (counter-clockwise, the
// first point repeated at the end) on a square grid, each circle after a
// break record; level L lies at Z = -L. Optionally a stock file of samples
// on a grid over the same box, all standing above every level.
#pragma once

#include <string>
#include <vector>

#include "testing/contprep_job.h"

namespace kvl::testing {

struct CircleLayout {
  int levels = 20;
  int zones = 3;
  int circles = 10;
  int points = 90;       // per circle, the closing point included
  float radius = 4.0f;
  float spacing = 20.0f;  // between the centres of neighbours
};

// The records of one zone file.
std::vector<Record> circle_zone(const CircleLayout& layout);
// The box of the circles: min x, min y, max x, max y.
std::vector<float> circle_box(const CircleLayout& layout);

// Writes level.tmp and every zone file of the layout into the job.
void write_circle_zones(const ContprepJob& job, const CircleLayout& layout);
// Writes brut.usi with about `samples` samples on a grid over the box
// (each profile a section of constant x), at z = 10.
void write_stock_over(const ContprepJob& job, const CircleLayout& layout, int samples);

}  // namespace kvl::testing
