#include "machining/geometry/thinning.h"

#include <vector>

#include "machining/geometry/geometry.h"

namespace kvl::machining {

namespace {

constexpr float kHalfPi = 1.57079637f;     // the largest folded angle
constexpr float kMinAngle = 0.0001f;
constexpr float kAngleStep = 0.005f;       // filtpts: the pre-merge angle
constexpr float kMaxDeviation = 0.005f;    // filtang: accumulated half-turns
constexpr int kPreMergeRestart = 9999;     // filtang: output size that doubles the angle
constexpr int kPreMergeTarget = 5000;      // filtpts: chord test on the pre-merge below this
constexpr int kChordWindow = 4999;         // filtpts: most points a chord spans
constexpr float kMinChordTol = 0.01f;
constexpr float kOutsideChord = 10000000.0f;

// One pre-merge; returns the angle threshold of the pass that completed.
float pre_merge(float a, int n, const float* x, const float* y, const float* z, int& m, float* xo,
                float* yo, float* zo) {
  float t = a > kMinAngle ? a : kMinAngle;
  for (;;) {
    int k = 0;
    float acc = 0.0f;
    bool restart = false;
    for (int i = 0; i < n; ++i) {
      const float px = x[i], py = y[i], pz = z[i];
      if (k >= 2 && xo[k - 2] < kAbsent && xo[k - 1] < kAbsent && px < kAbsent) {
        float ang;
        angvec(xo[k - 2], yo[k - 2], zo[k - 2], xo[k - 1], yo[k - 1], zo[k - 1], xo[k - 1],
               yo[k - 1], zo[k - 1], px, py, pz, ang);
        const bool undefined = ang >= kAbsent;  // a zero-length step: nothing turns
        if ((undefined || ang < t) && acc < kMaxDeviation) {
          --k;
          if (!undefined) acc += ang / 2.0f;
        } else {
          acc = 0.0f;
        }
      } else {
        acc = 0.0f;  // a new sub-list starts its own deviation
      }
      xo[k] = px, yo[k] = py, zo[k] = pz;
      ++k;
      // Beyond pi/2 every folded angle is below t: doubling removes nothing more.
      if (k == kPreMergeRestart && t <= kHalfPi) {
        t *= 2.0f;
        restart = true;
        break;
      }
    }
    if (!restart) {
      m = k;
      return t;
    }
  }
}

struct ThinningWork {
  std::vector<float> x, y, z;
};

ThinningWork& thinning_work() {
  static ThinningWork work;
  return work;
}

// Deviation of point j from the chord anchor -> e, or a forced cut.
bool breaks_chord(const float* x, const float* y, const float* z, int anchor, int j, int e,
                  float tol) {
  if (x[anchor] >= kAbsent || x[e] >= kAbsent || x[j] >= kAbsent) return true;  // separators
  const float a[3] = {x[anchor], y[anchor], z[anchor]};
  const float b[3] = {x[e], y[e], z[e]};
  int flag;
  float fx, fy, fz;
  projseg(flag, x[j], y[j], z[j], a, b, fx, fy, fz);
  float dev = kOutsideChord;
  if (flag == 1) dist3(x[j], y[j], z[j], fx, fy, fz, dev);
  return dev > tol;
}

}  // namespace

void filtang(const float& a, const int& n, const float* x, const float* y, const float* z, int& m,
             float* xo, float* yo, float* zo) {
  m = 0;
  const int count = n;
  if (count <= 0) return;
  // Through the work buffers, so that the result may overwrite the input.
  ThinningWork& w = thinning_work();
  w.x.resize(static_cast<std::size_t>(count));
  w.y.resize(static_cast<std::size_t>(count));
  w.z.resize(static_cast<std::size_t>(count));
  int k = 0;
  pre_merge(a, count, x, y, z, k, w.x.data(), w.y.data(), w.z.data());
  for (int i = 0; i < k; ++i) xo[i] = w.x[i], yo[i] = w.y[i], zo[i] = w.z[i];
  m = k;
}

void filtpts(const float& tol, const int& n, const float* x, const float* y, const float* z,
             int& m, float* xo, float* yo, float* zo) {
  const float t = tol;
  const int count = n;
  m = 0;
  if (count <= 0) return;
  const float last_x = x[count - 1], last_y = y[count - 1], last_z = z[count - 1];
  ThinningWork& w = thinning_work();
  w.x.resize(static_cast<std::size_t>(count));
  w.y.resize(static_cast<std::size_t>(count));
  w.z.resize(static_cast<std::size_t>(count));
  float* px = w.x.data();
  float* py = w.y.data();
  float* pz = w.z.data();

  // Pre-merge at the starting angle. A chain that it leaves at 5000 points or
  // more is chord-thinned itself, in windows: growing the angle instead would
  // drop points whatever their deviation.
  int pm = 0;
  pre_merge(kAngleStep, count, x, y, z, pm, px, py, pz);
  if (pm >= kPreMergeTarget && t >= kMinChordTol) {
    for (int i = 0; i < count; ++i) px[i] = x[i], py[i] = y[i], pz[i] = z[i];
    pm = count;
  }

  int k = 0;
  if (pm > 2 && t >= kMinChordTol) {
    int anchor = 0;
    xo[k] = px[0], yo[k] = py[0], zo[k] = pz[0], ++k;
    for (int e = 1; e < pm; ++e) {
      // The scan is quadratic in a chord's length: a chord spans at most
      // kChordWindow points.
      if (e - anchor >= kChordWindow) {
        anchor = e - 1;
        xo[k] = px[anchor], yo[k] = py[anchor], zo[k] = pz[anchor], ++k;
        continue;
      }
      for (int j = anchor + 1; j < e; ++j) {
        if (breaks_chord(px, py, pz, anchor, j, e, t)) {
          anchor = e - 1;
          xo[k] = px[anchor], yo[k] = py[anchor], zo[k] = pz[anchor], ++k;
          break;
        }
      }
    }
    xo[k] = px[pm - 1], yo[k] = py[pm - 1], zo[k] = pz[pm - 1], ++k;
  } else {
    for (int i = 0; i < pm; ++i) xo[i] = px[i], yo[i] = py[i], zo[i] = pz[i];
    k = pm;
  }

  if (xo[k - 1] != last_x || yo[k - 1] != last_y || zo[k - 1] != last_z) {
    xo[k] = last_x, yo[k] = last_y, zo[k] = last_z, ++k;
  }
  m = k;
}

}  // namespace kvl::machining
