#include "machining/partmodel/toolheight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "machining/partmodel/dimbase.h"
#include "machining/partmodel/modeltools.h"
#include "machining/partmodel/toolframe.h"
#include "support/info/zone.h"
#include "testing/capture.h"
#include "testing/expect_in_child.h"
#include "testing/job_dir.h"
#include "testing/part_model.h"

namespace kvl::machining {
namespace {

using testing::ModelFace;
using testing::ModelPoint;

const testing::EnvList kUnits = {{"KVLUNITS", "mm"}};

struct Tool {
  const char* name;
  float rho0, flat;
};
const Tool kTools[] = {{"ball", 3.0f, 0.0f}, {"flat", 0.0f, 3.0f}, {"torus", 1.0f, 2.0f}};

ModelFace polygon(std::vector<ModelPoint> loop, float allowance = 0) {
  ModelFace f;
  f.loops = {std::move(loop)};
  f.allowance = allowance;
  return f;
}

ModelFace rectangle(float x0, float y0, float x1, float y1, float z, float allowance = 0) {
  return polygon({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, allowance);
}

// Loads the model of the zone and sets the tool; the .mul file is missing
// unless the test wrote one, so the calculation frame is the part frame
// (times the unit scale factor).
void load_model(float rho0, float flat, int tool = 1) {
  int flag = 1;
  libase(1, 2, flag);
  ASSERT_EQ(flag, 0);
  testing::ConsoleCapture quiet;
  inioutb(rho0, flat, tool);
}

float height(float x, float y, float e = 0) {
  float z = 12345;
  int flag = -1;
  zpoint(x, y, e, z, flag);
  EXPECT_EQ(flag, 0);
  return z;
}

class ToolHeightTest : public ::testing::Test {
 protected:
  void in_child(const std::function<void()>& body) { testing::expect_in_child(job, body, kUnits); }
  void model(const std::vector<ModelFace>& faces, const testing::PartModelOptions& options = {}) {
    testing::write_part_model(job.zone(), faces, options);
  }
  testing::JobDir job;
};

// ---- the reference: the tool dropped on densely sampled faces ----

struct Triangle {
  ModelPoint a, b, c;
  float allowance;
};

std::vector<Triangle> triangles_of(const std::vector<ModelFace>& faces) {
  std::vector<Triangle> out;
  for (const ModelFace& f : faces) {
    const auto& l = f.loops[0];
    for (std::size_t i = 1; i + 1 < l.size(); ++i) out.push_back({l[0], l[i], l[i + 1], f.allowance});
  }
  return out;
}

// The lowest height of the corner's centre circle at (x, y) that keeps the
// tool (corner radius rho widened by the allowance, flat radius A) off the
// sampled points. `widened` takes the corner radius of the edge samples
// instead (h larger, at least 0.2).
double reference_height(const std::vector<Triangle>& tris, double x, double y, double rho, double flat,
                        bool widened = false) {
  double best = -99999;
  constexpr int kSteps = 80;
  for (const Triangle& t : tris) {
    const double r = widened ? std::max(rho + t.allowance + 0.06, 0.2) : rho + t.allowance;
    for (int i = 0; i <= kSteps; ++i) {
      for (int j = 0; i + j <= kSteps; ++j) {
        const double u = double(i) / kSteps, v = double(j) / kSteps, w = 1 - u - v;
        const double px = w * t.a.x + u * t.b.x + v * t.c.x, py = w * t.a.y + u * t.b.y + v * t.c.y;
        const double pz = w * t.a.z + u * t.b.z + v * t.c.z;
        const double d = std::hypot(px - x, py - y);
        if (d <= flat) {
          best = std::max(best, pz + r);
        } else if (d < flat + r) {
          best = std::max(best, pz + std::sqrt(r * r - (d - flat) * (d - flat)));
        }
      }
    }
  }
  return best;
}

// The distance from a ball centre to the sampled points.
double clearance(const std::vector<Triangle>& tris, double x, double y, double z) {
  double best = 1e30;
  constexpr int kSteps = 80;
  for (const Triangle& t : tris) {
    for (int i = 0; i <= kSteps; ++i) {
      for (int j = 0; i + j <= kSteps; ++j) {
        const double u = double(i) / kSteps, v = double(j) / kSteps, w = 1 - u - v;
        const double px = w * t.a.x + u * t.b.x + v * t.c.x, py = w * t.a.y + u * t.b.y + v * t.c.y;
        const double pz = w * t.a.z + u * t.b.z + v * t.c.z;
        best = std::min(best, std::sqrt((px - x) * (px - x) + (py - y) * (py - y) + (pz - z) * (pz - z)));
      }
    }
  }
  return best;
}

TEST_F(ToolHeightTest, HorizontalFaceUnderTheWholeTool) {
  model({rectangle(0, 0, 100, 100, 5, 0.5f)});
  for (const Tool& tool : kTools) {
    in_child([&] {
      load_model(tool.rho0, tool.flat);
      for (float e : {0.0f, 0.3f}) EXPECT_NEAR(height(50, 50, e), 5 + 0.5f + tool.rho0 + e, 1e-4f) << tool.name;
      // Off the model: no height, flag 0; projpts gives zdef.
      EXPECT_EQ(height(300, 300), kNoHeight);
      float step = 1, zmax = 0, work[3 * 400];
      projpts(300, 300, 320, 300, zmax, -7.5f, 0, step, work, 400);
      EXPECT_EQ(zmax, -7.5f);
      // Over the edge the sample balls, h larger, may lift the tool by h.
      projpts(300, 50, 40, 50, zmax, -7.5f, 0, step, work, 400);
      EXPECT_GE(zmax, 5.5f + tool.rho0 - 1e-4f);
      EXPECT_LE(zmax, 5.5f + tool.rho0 + 0.06f + 1e-4f);
    });
  }
}

TEST_F(ToolHeightTest, NeverBelowTheReference) {
  // A tilted roof, a vertical wall standing on a floor and a pyramid.
  const std::vector<std::vector<ModelFace>> models = {
      {polygon({{0, 0, 0}, {20, 0, 4}, {20, 15, 9}, {0, 15, 5}})},
      {rectangle(0, 0, 20, 20, 0), polygon({{10, 2, 0}, {10, 18, 0}, {10, 18, 6}, {10, 2, 6}}, 0.25f)},
      {polygon({{0, 0, 0}, {16, 0, 0}, {8, 8, 6}}), polygon({{16, 0, 0}, {16, 16, 0}, {8, 8, 6}}),
       polygon({{16, 16, 0}, {0, 16, 0}, {8, 8, 6}}), polygon({{0, 16, 0}, {0, 0, 0}, {8, 8, 6}})},
  };
  for (std::size_t mi = 0; mi < models.size(); ++mi) {
    testing::JobDir dir;
    testing::write_part_model(dir.zone(), models[mi]);
    const auto tris = triangles_of(models[mi]);
    for (const Tool& tool : kTools) {
      testing::expect_in_child(
          dir,
          [&] {
            load_model(tool.rho0, tool.flat);
            std::mt19937 rng(static_cast<unsigned>(17 + mi));
            std::uniform_real_distribution<float> coord(-4.0f, 24.0f);
            for (int i = 0; i < 60; ++i) {
              const float x = coord(rng), y = coord(rng);
              const float z = height(x, y);
              const double ref = reference_height(tris, x, y, tool.rho0, tool.flat);
              if (ref < -90000) {
                // Off the model, but for the edges' tolerance.
                if (z > -90000) {
                  EXPECT_GT(reference_height(tris, x, y, tool.rho0, tool.flat, true), -90000)
                      << tool.name << " " << x << " " << y;
                }
                continue;
              }
              EXPECT_GE(z, ref - 0.003) << tool.name << " model " << mi << " at " << x << " " << y;
              if (tool.flat == 0 && mi != 1) {
                // A ball clears the model by at most the height tolerance.
                EXPECT_LE(clearance(tris, x, y, z), tool.rho0 + 0.06 + 0.01) << x << " " << y;
              }
            }
            // Along segments, every point as high as the reference needs.
            std::vector<float> pts(3 * 200);
            for (int i = 0; i < 6; ++i) {
              const float x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
              float step = 0.35f;
              int n = 0;
              projsegb(x1, y1, x2, y2, 0, step, pts.data(), 200, n);
              ASSERT_GT(n, 1);
              for (int k = 0; k < n; k += 5) {
                const float* p = &pts[static_cast<std::size_t>(3 * k)];
                const double ref = reference_height(tris, p[0], p[1], tool.rho0, tool.flat);
                if (ref > -90000) {
                  EXPECT_GE(p[2], ref - 0.003) << tool.name << " along " << i << " at " << k;
                }
              }
            }
          },
          kUnits);
    }
  }
}

TEST_F(ToolHeightTest, ModelHeldInMemoryAndReadFromTheFilesAgree) {
  // The same faces twice: lists held in memory (and culled by their boxes)
  // and lists past the memory copy, read from base.res at each query. The
  // heights agree to the bit.
  std::vector<ModelFace> faces;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      const float x = 3.0f * i, y = 2.5f * j, z = std::sin(0.3f * i) * 2 + std::cos(0.4f * j);
      faces.push_back(polygon({{x, y, z}, {x + 3, y, z + 0.4f}, {x + 3, y + 2.5f, z + 0.1f}}, 0.05f * (i % 3)));
      faces.push_back(polygon({{x, y, z}, {x + 3, y + 2.5f, z + 0.1f}, {x, y + 2.5f, z - 0.2f}}, 0.05f * (i % 3)));
    }
  testing::PartModelOptions rows;
  rows.faces_per_item = 6;
  rows.record_bases = false;
  testing::JobDir memory, files;
  testing::write_part_model(memory.zone(), faces, rows);
  rows.first_result_record = kMemoryValues - 40;
  testing::write_part_model(files.zone(), faces, rows);
  for (const Tool& tool : kTools) {
    testing::expect_in_child(
        memory,
        [&] {
          auto heights = [&] {
            std::vector<float> out;
            for (float x = -3; x < 40; x += 1.37f)
              for (float y = -3; y < 33; y += 1.91f) out.push_back(height(x, y, 0.1f));
            std::vector<float> pts(3 * 300);
            float step = 0.4f;
            int n = 0;
            projsegb(-2, 1, 38, 29, -0.05f, step, pts.data(), 300, n);
            out.insert(out.end(), pts.begin(), pts.begin() + 3 * n);
            return out;
          };
          load_model(tool.rho0, tool.flat);
          const std::vector<float> held = heights();
          ::setenv("KVLZONE", files.zone().c_str(), 1);
          load_model(tool.rho0, tool.flat);
          EXPECT_EQ(basecmn_cmn.loaded_values, kMemoryValues);
          EXPECT_EQ(heights(), held) << tool.name;
        },
        kUnits);
  }
}

TEST_F(ToolHeightTest, EdgesAndSectionsThroughVertices) {
  // A ball beside a horizontal face's edge stands on the edge's sample
  // balls: at least the exact height, at most that of a ball h larger.
  // The last face's long edge, far out in x, leans so little that its
  // sample points' x moves in steps of the coordinates' rounding.
  model({rectangle(0, 0, 20, 20, 2), polygon({{30, 0, 0}, {40, 5, 0}, {50, 0, 0}, {50, 20, 0}, {30, 20, 0}}),
         polygon({{79000, 0, 0}, {80000, 0, 0}, {80000.02f, 1000, 0}, {79000, 1000, 0}})});
  in_child([&] {
    load_model(2.0f, 0.0f);
    for (float dy : {0.3f, 1.0f, 1.7f}) {
      const float z = height(10, 20 + dy);
      EXPECT_GE(z, 2 + std::sqrt(4 - dy * dy) - 1e-4f) << dy;
      EXPECT_LE(z, 2 + std::sqrt(2.06f * 2.06f - dy * dy) + 1e-4f) << dy;
    }
    EXPECT_EQ(height(10, 22.5f), kNoHeight);
    // The plane x = 40 passes through the vertex (40, 5): one crossing, not
    // two, so the chord from y = 5 to y = 20 stands.
    EXPECT_NEAR(height(40, 12), 2.0f, 1e-5f);
  });
  in_child([&] {
    // A flat tool of radius 3 whose axis stands 3.01 from the long edge
    // rests on the edge's samples (corner radius 0.2 at least).
    load_model(0.0f, 3.0f);
    const float z = height(80003.01f, 300);
    EXPECT_GE(z, 0.19f);
    EXPECT_LE(z, 0.2f + 1e-5f);
  });
}

TEST(SectionCut, CrossingsAndChords) {
  struct Case {
    const char* what;
    std::vector<float> points;
    float u;
    std::vector<float> chords;
  };
  const Case cases[] = {
      {"closed square", {0, 0, 1, 10, 0, 1, 10, 10, 2, 0, 10, 2, 0, 0, 1}, 5, {0, 1, 10, 2}},
      {"not closed: odd count", {0, 0, 1, 10, 0, 1, 10, 10, 2}, 5, {}},
      {"pen-up between two loops",
       {0, 0, 0, 10, 0, 0, 10, 4, 0, 0, 4, 0, 0, 0, 0, 99999, 99999, 99999, 0, 6, 3, 10, 6, 3, 10, 9, 3, 0, 9, 3, 0, 6, 3},
       5,
       {0, 0, 4, 0, 6, 3, 9, 3}},
      {"end on the plane moved off it", {5, 0, 0, 10, 5, 0, 5, 10, 0, 0, 5, 0, 5, 0, 0}, 5, {0, 0, 10, 0}},
      {"touching crossings cancel", {0, 0, 0, 10, 0, 0, 10, 0.001f, 0, 0, 0.001f, 0, 0, 0, 0}, 5, {}},
  };
  for (const Case& c : cases) {
    std::vector<float> pts = c.points;
    float chords[4 * 8];
    int count = 0, status = 1;
    sectbase(pts.data(), static_cast<int>(pts.size() / 3), c.u, chords, count, status);
    EXPECT_EQ(status, 0) << c.what;
    ASSERT_EQ(count * 4, static_cast<int>(c.chords.size())) << c.what;
    for (std::size_t i = 0; i < c.chords.size(); ++i) EXPECT_NEAR(chords[i], c.chords[i], 2e-3f) << c.what << i;
  }
  // More than 200 crossings: refused, nothing appended.
  std::vector<float> comb;
  for (int i = 0; i <= 201; ++i) comb.insert(comb.end(), {i % 2 == 0 ? 0.0f : 10.0f, static_cast<float>(i), 0});
  float chords[4];
  int count = 0, status = 0;
  sectbase(comb.data(), static_cast<int>(comb.size() / 3), 5, chords, count, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, 0);
}

TEST_F(ToolHeightTest, SegmentProfiles) {
  model({polygon({{0, 0, 0}, {300, 0, 30}, {300, 40, 30}, {0, 40, 0}}), rectangle(100, 10, 120, 30, 40)});
  in_child([&] {
    load_model(2.0f, 1.0f);
    std::vector<float> pts(3 * 2000);
    int n = 0;
    // Shorter than 0.01: both ends at the first end's height.
    float step = 0.5f;
    projsegb(50, 20, 50.005f, 20, 0, step, pts.data(), 2000, n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pts[2], height(50, 20));
    EXPECT_EQ(pts[5], pts[2]);
    EXPECT_EQ(pts[3], 50.005f);
    // A step of 0 counts as 1 and is written back.
    step = 0;
    projsegb(10, 20, 20, 20, 0, step, pts.data(), 2000, n);
    EXPECT_EQ(step, 1.0f);
    EXPECT_EQ(n, 12);  // int(10 / 1) + 1 intervals
    // 250 units: three pieces, joints not repeated, points at most a step
    // apart from one end to the other, heights as zpoint gives them.
    step = 0.5f;
    projsegb(20, 5, 270, 35, 0, step, pts.data(), 2000, n);
    const float len = std::hypot(250.0f, 30.0f);
    const int per_piece = static_cast<int>(len / 3 / 0.5f) + 1;
    EXPECT_EQ(n, 3 * per_piece + 1);
    EXPECT_NEAR(pts[0], 20, 1e-3f);
    EXPECT_NEAR(pts[1], 5, 1e-3f);
    EXPECT_NEAR(pts[3 * (n - 1)], 270, 1e-3f);
    EXPECT_NEAR(pts[3 * (n - 1) + 1], 35, 1e-3f);
    for (int i = 1; i < n; ++i) {
      const float d = std::hypot(pts[3 * i] - pts[3 * i - 3], pts[3 * i + 1] - pts[3 * i - 2]);
      EXPECT_LE(d, 0.5f + 1e-3f) << i;
      EXPECT_GT(d, 0.1f) << i;
    }
    for (int i = 0; i < n; i += 37) {
      const float x = pts[3 * i], y = pts[3 * i + 1];
      EXPECT_NEAR(pts[3 * i + 2], height(x, y), 2e-3f) << i;
    }
    // A capacity too small for the points: none.
    projsegb(20, 5, 270, 35, 0, step, pts.data(), 100, n);
    EXPECT_EQ(n, 0);
    // The highest point along a move over the block.
    float zmax = 0;
    projpts(90, 20, 130, 20, zmax, -1, 0, step, pts.data(), 2000);
    EXPECT_NEAR(zmax, 40 + 2 + 0.06f, 1e-4f);
  });
}

TEST_F(ToolHeightTest, Overflows) {
  struct Case {
    const char* what;
    std::vector<ModelFace> faces;
    float rho0;
    std::string says;
  };
  // A zigzag that gives more than 150000 samples in the window.
  std::vector<ModelPoint> zigzag;
  for (int i = 0; i < 19000; ++i) zigzag.push_back({i % 2 == 0 ? 48.0f : 52.0f, 48 + i * 0.0002f, 0});
  // A comb crossing the plane 300 times.
  std::vector<ModelPoint> comb;
  for (int i = 0; i < 300; ++i) comb.push_back({i % 2 == 0 ? 49.0f : 51.0f, 40 + i * 0.05f, 0});
  // A list of more points than the buffer holds.
  std::vector<ModelPoint> long_list;
  for (int i = 0; i < 20005; ++i) long_list.push_back({50 + std::cos(i * 0.001f), 50 + std::sin(i * 0.001f), 0});
  // More than 20000 faces whose sections all lie under the tool.
  std::vector<ModelFace> stack;
  for (int i = 0; i < 20001; ++i) stack.push_back(polygon({{40, 49, i * 0.001f}, {60, 49, i * 0.001f}, {50, 60, i * 0.001f}}));
  const Case cases[] = {
      {"samples", {polygon(zigzag)}, 0.0f, " ncermax \n"},
      {"crossings", {polygon(comb)}, 0.01f, " ncermax \n"},
      {"point list", {polygon(long_list)}, 0.01f, "point list refused"},
      {"chords", stack, 0.01f, " ncermax \n"},
  };
  for (const Case& c : cases) {
    testing::JobDir dir;
    testing::PartModelOptions options;
    options.faces_per_item = 10000;
    options.record_bases = false;
    testing::write_part_model(dir.zone(), c.faces, options);
    testing::expect_in_child(
        dir,
        [&] {
          load_model(c.rho0, c.rho0 == 0 ? 3.0f : 0.0f);
          testing::ConsoleCapture console;
          float z = 12345;
          int flag = 0;
          zpoint(50, 50, 0, z, flag);
          EXPECT_EQ(flag, 1) << c.what;
          EXPECT_EQ(z, 12345.0f);
          EXPECT_NE(console.out_text.find(c.says), std::string::npos) << c.what << ": " << console.out_text;
          float step = 1, pts[3 * 50];
          int n = 7;
          projsegb(50, 45, 50, 55, 0, step, pts, 50, n);
          EXPECT_EQ(n, 0) << c.what;
        },
        kUnits);
  }
}

TEST_F(ToolHeightTest, CalculationFrameAndScale) {
  model({rectangle(0, 0, 100, 100, 5, 0.5f)});
  // outil7.mul moves the calculation frame 10 up; the zone scales by 2.
  job.write("zone/outil7.mul",
            "title\n1 0 0 0\n0 1 0 0\n0 0 1 10\n0 0 0 1\n1 0 0 0\n0 1 0 0\n0 0 1 -10\n0 0 0 1\n");
  in_child([&] {
    int n = 0;
    support::zputec(n, 2.0f);
    int flag = 1;
    libase(1, 2, flag);
    inioutb(1.0f, 0.0f, 7);
    // The face at (5 - 10) x 2, its allowance 0.5 x 2, the ball of radius 1.
    EXPECT_NEAR(height(100, 100), -10 + 1 + 1, 1e-4f);
    EXPECT_EQ(height(20, 250), kNoHeight);
    // Directions come out as unit vectors.
    float v[3];
    repbasei(0, 0, 1, v[0], v[1], v[2], outbase_cmn.m);
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0f, 1e-6f);
  });
  // Without outil9.mul: the zone's scale alone, and a line naming the file.
  testing::JobDir other;
  testing::write_part_model(other.zone(), {rectangle(0, 0, 100, 100, 5, 0.5f)});
  testing::expect_in_child(other, [&] {
    int n = 0;
    support::zputec(n, 25.4f);
    int flag = 1;
    libase(1, 2, flag);
    testing::ConsoleCapture console;
    inioutb(1.0f, 0.0f, 9);
    EXPECT_NE(console.out_text.find("outil9.mul not found"), std::string::npos) << console.out_text;
    EXPECT_NEAR(height(50 * 25.4f, 50 * 25.4f), 5 * 25.4f + 0.5f * 25.4f + 1, 1e-3f);
    float v[3];
    repbasei(0, 0.6f, 0.8f, v[0], v[1], v[2], outbase_cmn.m);
    EXPECT_NEAR(v[1], 0.6f, 1e-6f);
    EXPECT_NEAR(v[2], 0.8f, 1e-6f);
  }, kUnits);
}

TEST(ToolFrame, SegmentFrames) {
  float m[9];
  matseg(1, 2, 4, 6, m);
  float u1, v1, w1, u2, v2, w2;
  rotloc(1, 2, 0, u1, v1, w1, m);
  rotloc(4, 6, 0, u2, v2, w2, m);
  EXPECT_NEAR(u1, u2, 1e-6f);
  EXPECT_NEAR(v2 - v1, 5, 1e-6f);
  float x, y, z;
  rotglo(u2, v2, 3, x, y, z, m);
  EXPECT_NEAR(x, 4, 1e-5f);
  EXPECT_NEAR(y, 6, 1e-5f);
  EXPECT_EQ(z, 3);
  const float none[9] = {kNoRotation};
  rotloc(1, 2, 3, x, y, z, none);
  EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 2, 3}));
  matseg(1, 2, 1, 2, m);  // no length: the identity
  rotloc(1, 2, 3, x, y, z, m);
  EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 2, 3}));
}

TEST(ProfileAdjusters, RaiseAndLift) {
  struct Case {
    const char* what;
    bool inner;  // hausint, else hausprof
    float zdef;
    std::vector<float> z;
    int swap;
    std::vector<float> expected;
    int flag;
  };
  const Case cases[] = {
      {"raised to the last point", false, 50, {1, 0.5f, 2, 3}, 0, {3.1f, 3.2f, 3.2f, 3.1f}, 1},
      {"zdef not above every height", false, 2, {1, 0.5f, 3, 1}, 0, {1, 0.5f, 3, 1}, 0},
      {"a missing height becomes zdef", false, 50, {1, -99999, 1}, 0, {1, 50, 1}, 0},
      {"a step above 2", false, 50, {1, 4, 1}, 0, {1, 4, 1}, 0},
      {"inner points to the lower end", true, 50, {1, 0.5f, 2, 3}, 1, {1, 1.1f, 2.1f, 3}, 1},
      {"more than 5 above the higher end", true, 50, {1, 3, 5, 7, 6.5f, 1}, 0, {1, 3, 5, 7, 6.5f, 1}, 0},
  };
  for (const Case& c : cases) {
    std::vector<float> pts;
    for (std::size_t i = 0; i < c.z.size(); ++i) pts.insert(pts.end(), {static_cast<float>(i), 10.0f, c.z[i]});
    int flag = -1;
    const int n = static_cast<int>(c.z.size());
    if (c.inner) {
      hausint(c.zdef, pts.data(), n, flag, c.swap);
    } else {
      hausprof(c.zdef, pts.data(), n, flag, c.swap);
    }
    EXPECT_EQ(flag, c.flag) << c.what;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(pts[3 * i + 2], c.expected[i], 1e-6f) << c.what << i;
      EXPECT_EQ(pts[3 * i + (c.swap && c.flag ? 1 : 0)], static_cast<float>(i)) << c.what;
    }
  }
}

TEST_F(ToolHeightTest, NearestModelPoint) {
  model({rectangle(0, 0, 10, 10, 2), rectangle(20, 0, 30, 10, 0)});
  in_child([&] {
    load_model(1, 0);
    float d = 0, p[3] = {};
    int record = -1;
    procbase(5, 5, 6, 3, d, record, p);  // above the first face: its foot
    EXPECT_NEAR(d, 4, 1e-5f);
    EXPECT_EQ(record, 10);
    EXPECT_EQ((std::vector<float>{p, p + 3}), (std::vector<float>{5, 5, 2}));
    procbase(15, 5, 2, 6, d, record, p);  // between: the first face's edge
    EXPECT_NEAR(d, 5, 1e-5f);
    EXPECT_EQ(p[0], 10.0f);
    procbase(500, 500, 0, 1, d, record, p);
    EXPECT_EQ(d, 999999.0f);
    EXPECT_EQ(record, 0);
  });
}

TEST_F(ToolHeightTest, DebugDump) {
  model({polygon({{0, 0, 1}, {2, 0, 1}, {0, 2, 1}}, 0.5f)});
  testing::ChildOptions options;
  options.env = job.env();
  options.env.insert(options.env.end(), kUnits.begin(), kUnits.end());
  options.cwd = job.path("tmp");
  const testing::ChildResult r = testing::run_in_child(
      [] {
        int flag = 1;
        libase(1, 2, flag);
        static float work[3 * kMaxListPoints];
        dumpbase(20, work, 1.0f, 0.0f);
        return flag;
      },
      options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, " 0.00000000 2.00000000 0.00000000 2.00000000 1 17 10 2\n");
  const std::string points = "     0.000     0.000     2.500    -2\r\n";
  EXPECT_EQ(job.read("tmp/outil900.res"), "     2.000         0         0     0\r\n" + points +
                                              "     2.000     0.000     2.500    -2\r\n"
                                              "     0.000     2.000     2.500    -2\r\n" +
                                              points + " 99999.000 99999.000 99999.000  9999\r\n");
}

}  // namespace
}  // namespace kvl::machining
