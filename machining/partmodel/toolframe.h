// The tool of the height queries on the part model and the frames they work
// in: the model's points come in the part frame (frame slot 1, CAD) and are
// moved into the calculation frame (slot 3, CALCUL, loaded from the tool's
// outil<N>.mul with the zone's unit scale factor), then turned by a rotation
// M about the z axis, so that a segment's queries run along a local axis.
//
// M is a 3x3 matrix stored by columns: M(i, j) at index 3 (j - 1) + (i - 1).
// A first element of kNoRotation means no rotation. Arguments are
// references; outputs may share variables with inputs.
#pragma once

namespace kvl::machining {

inline constexpr float kNoRotation = -9999.0f;

// The tool set by inioutb for the run.
struct outbase {
  float rho0 = 0.0f;  // corner radius
  float flat = 0.0f;  // flat radius: axis to the centre circle of the corner (0: ball)
  float m[9] = {kNoRotation, 0, 0, 0, 0, 0, 0, 0, 0};
  int tool = 0;
};
extern outbase outbase_cmn;

// Stores the corner radius and the flat radius (a negative or undefined flat
// radius counts as 0), then inimul. Runs after the bases are loaded and
// before any query.
void inioutb(const float& rho0, const float& flat, const int& tool);
// M(1,1) = kNoRotation; loads $KVLZONE/outil<N>.mul into slot 3 with the
// zone's unit scale factor. A missing file loads slot 3 as an identity frame
// file would load with that factor, and a line naming the file is printed.
void inimul(const int& tool, float* m);

// Part point into the calculation frame, then rotated by M transposed.
void repbase(const float& x, const float& y, const float& z, float& xo, float& yo, float& zo,
             const float* m);
// Part direction into the calculation frame, each component divided by the
// unit scale factor, then rotated by M transposed.
void repbasei(const float& vx, const float& vy, const float& vz, float& xo, float& yo, float& zo,
              const float* m);
// (u, v, w) = M transposed (x, y, z), or a copy without rotation.
void rotloc(const float& x, const float& y, const float& z, float& u, float& v, float& w,
            const float* m);
// (x, y, z) = M (u, v, w), or a copy without rotation.
void rotglo(const float& u, const float& v, const float& w, float& x, float& y, float& z,
            const float* m);
// The frame of segment P1 P2: u the signed distance from its line, v the
// distance along it, w = z. A segment of length 0 gives the identity.
void matseg(const float& x1, const float& y1, const float& x2, const float& y2, float* m);

}  // namespace kvl::machining
