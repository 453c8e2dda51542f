// The curve treatment entry: trtcrv reads a curve file entity by entity on
// unit 15 and turns every curve into points within a chordal tolerance
// (discretiser.h), copied into the caller's array.
//
// The curve file: entity headers (n, m, type, value; li15 of srflire.h
// makes n = 0 and m = 0 into 1 and type 1 into 2 when m is not 1) and
// bodies. Type 100 is a scale record: one line with one float v, after
// which calpoc's scale factor is f v. Types 1 and 2 are read as type 6
// (n lines of three values: a Bezier curve); 4, 5 (power basis with its
// range), 6, 9 (B-spline), 14 (arc) and 22 (3D polyline) as the reader
// reads them.
//
// The caller's array holds `capacity` points, each x, y, z in turn. Every
// point is copied divided by f, a marker (|z| of 90000 or more) as it is.
// When the count passes capacity - 10 the array is compressed (two pieces
// that meet within 0.001 are joined: the marker between them and the end
// of the first go); when it still passes capacity - 20 the status is 2 and
// the points gathered so far stay: no point is ever written at or beyond
// the capacity-th. A count above 10 at the end is compressed once more.
//
// Status: 0 done, 1 the file could not be opened (nothing read), 2 the
// capacity was reached. Unit 15 is closed on every return. A scale factor
// f of 0 or one that is not a number stops the run before anything is
// read, and so does a point that would not be a number after the division.
//
// The option lookup runs once per process: when "?CFG/nurbsopt.dat" is
// found (the file is not read) B-spline knot vectors are no longer clamped.
//
// Unnamed operations, by their plain names: trtcrv_default (the
// default-tolerance entry), lookup_curve_options (the option lookup),
// discretise_next_entity (the entity step), compress_points (the
// compression of the caller's array).
#pragma once

#include "platform/text.h"

namespace kvl::flatlevel::surface {

inline constexpr float kDefaultTolerance = 0.001f;
inline constexpr int kScaleRecord = 100;
inline constexpr float kCopiedMarker = 90000.0f;  // |z| from this on: copied as it is
inline constexpr float kJoinDistance = 0.001f;
inline constexpr int kCompressMargin = 10;
inline constexpr int kCapacityMargin = 20;
inline constexpr int kOptionsLooked = 12345;

struct TrtcrvState {
  int options = 0;  // kOptionsLooked once the option lookup ran
};
extern TrtcrvState trtcrv_state;

void trtcrv(const float& f, platform::CFText name, const int& capacity, float* points, int& count,
            const float& tolerance, int& status);
// trtcrv with the tolerance 0.001.
void trtcrv_default(const float& f, platform::CFText name, const int& capacity, float* points, int& count,
                    int& status);
void lookup_curve_options();
// Reads the next entity (scale records included) and discretises one
// curve; eof = 1 at the end of the file.
void discretise_next_entity(const float& f, int& eof);
// Joins the pieces of the first `count` points that meet.
void compress_points(float* points, int& count);

}  // namespace kvl::flatlevel::surface
