// Points and vectors of the z-map engine in single precision. Every
// operation evaluates its terms in the order written here, so results are
// the same bit for bit in every build.
#pragma once

#include <cmath>

namespace kvl::zmap {

struct Point {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline Point sum(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// a - b.
inline Point difference(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point cross(const Point& a, const Point& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// sqrt(x² + y² + z²).
inline float length(const Point& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
inline float distance(const Point& a, const Point& b) { return length(difference(b, a)); }
// Divides p by its length. A zero vector is an internal fault ("norm != 0.f",
// source `point`): the process ends.
void normalise(Point& p);
// The unit vector of p (same fault).
Point unit(const Point& p);

}  // namespace kvl::zmap
