// The zone's fixed linear transformation (transfrm.dat) and the small frame
// routines that move points and boxes between a numbered frame and the
// calculation frame of the frame table (support/frames/reperes.h).
//
// transfrm.dat, read list-directed: the flag (1 = active, anything else =
// inactive), then, only when active, three lines of three reals (the images
// of the x, y and z axes: the forward transformation) and three more (the
// inverse). A missing file, or one that cannot be read to its end, leaves the
// transformation inactive, so points pass through unchanged.
//
// Every argument is a reference; outputs may share variables with inputs. A
// box is xmin, xmax, ymin, ymax, zmin, zmax. A frame the frame table does not
// know (or a table without CALCUL) leaves points as the table returns them:
// copied unchanged.
#pragma once

namespace kvl::machining {

// The transformation read from transfrm.dat.
struct transfrm {
  float forward[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // row i: image of axis i
  float inverse[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int active = 0;
};
extern transfrm transfrm_cmn;

// Reads $KVLZONE/transfrm.dat on a free unit.
void litrans();
// Forward (trans) or inverse (transi) transformation; a copy when inactive.
void trans(const float& x, const float& y, const float& z, float& xo, float& yo, float& zo);
void transi(const float& x, const float& y, const float& z, float& xo, float& yo, float& zo);
// Makes the transformation inactive.
void notrans();

// Point from the calculation frame into frame k (reploc), or from frame k
// into the calculation frame (repglo).
void reploc(const float& x, const float& y, const float& z, float& xo, float& yo, float& zo,
            const int& k);
void repglo(const float& x, const float& y, const float& z, float& xo, float& yo, float& zo,
            const int& k);

// Box given in frame k, as a box of the calculation frame: five corners when
// the frame keeps the z axis vertical, all eight when it tilts it.
void boitrep(const float* box, float* out, const int& k);
// Widens the box to hold the point.
void boitmrg(const float& x, const float& y, const float& z, float* box);

// The empty box of boitrep: minima 999999, maxima -999999.
inline constexpr float kEmptyBoxExtent = 999999.0f;
void empty_box(float* box, float extent = kEmptyBoxExtent);

}  // namespace kvl::machining
