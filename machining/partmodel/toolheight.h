// Tool height on the part model: how high the tool (set by inioutb) must
// stand over the model of the dimension and result bases (dimbase.h) at a
// point (zpoint), along a straight move (projsegb) and as the highest point
// of a move (projpts).
//
// Every face of the model is offset by the corner radius rho (the tool's,
// plus the query's extra allowance e), the flat radius A and the face's own
// allowance a, and cut by the vertical section plane of the query; every
// edge is sampled so densely that a ball of radius a + rho + h (h = 0.06)
// around each sample covers it. The height returned is that of the corner's
// centre circle (the ball centre for a ball tool): the tool standing there
// does not cut into a face and clears each edge by at most h. Heights are in
// the calculation frame; -99999 means that no model lies under the tool.
//
// Working tables, rebuilt by every query: 20000 chords of offset faces,
// 150000 edge samples, one point list of 20000 points, 200 crossings of a
// list with the section plane. A query whose model passes a table, or holds
// a point list that cannot be read (refused by lipoints, reported on the
// console with its base.res record), reports an overflow: "ncermax " on the
// console for a table, then zpoint's flag 1 (height unchanged) and no points
// from projsegb. Before a list is cut with more than 19000 chords in the
// table, a run on a terminal waits for a line; an unattended run goes on.
//
// Queries are not reentrant (static tables).
#pragma once

namespace kvl::machining {

inline constexpr float kNoHeight = -99999.0f;
inline constexpr float kMissingHeight = -90000.0f;  // heights below it count as none
// A point of a list whose x (sampling, mapping, offsetting) or z
// (sectioning) lies above this is a pen-up point.
inline constexpr float kListPenUp = 90000.0f;
inline constexpr int kMaxChords = 20000;
inline constexpr int kMaxSamples = 150000;
inline constexpr int kMaxListPoints = 20000;
inline constexpr int kMaxCrossings = 200;

// Tool height at (x, y) of the calculation frame with the extra allowance e:
// flag 0 and the height (kNoHeight off the model), or flag 1 after an
// overflow with z unchanged.
void zpoint(const float& x, const float& y, const float& e, float& z, int& flag);

// Heights along P1 P2 with the extra allowance e, at most `step` apart (a
// step of 0 or below counts as 1, written back): n points (x, y, z each) from
// the first end to the second into `points`, which holds `capacity` points.
// A segment shorter than 0.01 gives both ends at the first end's height. An
// overflow, or more points than the capacity, gives n = 0.
void projsegb(const float& x1, const float& y1, const float& x2, const float& y2, const float& e,
              float& step, float* points, const int& capacity, int& n);

// The highest height along P1 P2 (projsegb into the work points): heights
// below -90000 become zdef (in the work points too); no point at all gives
// zdef.
void projpts(const float& x1, const float& y1, const float& x2, const float& y2, float& zmax,
             const float& zdef, const float& e, float& step, float* points, const int& capacity);

// Offsets a point list (x, y, z each; x above 90000 marks a pen-up point,
// left alone) by t = a + rho along its plane normal, turned up first when it
// points down (the normal is changed), and, with a flat radius A above 0,
// by A along the normal's horizontal direction.
void offset_point_list(float* points, const int& n, float* normal, const float& t, const float& flat);

// Appends to the chord table (y1, z1, y2, z2 each, room for kMaxChords) the
// chords of the point list (x, y, z each; z above 90000 separates loops) cut
// by the plane x = u. Ends within 0.001 of the plane are moved to u + 0.001
// in the list. Crossings closer than 0.002 in y cancel in pairs; an odd
// count of crossings gives no chord. Status 0, or 1 when the list crosses
// the plane more than 200 times or the chords pass the table (nothing
// appended).
void sectbase(float* points, const int& n, const float& u, float* chords, int& count, int& status);

}  // namespace kvl::machining
