// Tool-holder files (.hld): text files that describe a tool holder by a
// profile of points (section 1) and a pair of values (section 2).
//
// A section header is any line holding a "#": the section number is the
// integer after the first "#" ("%d"), the header text what follows once
// spaces, digits, then spaces and tabs are passed over. Section 1's text
// starts with its number of points, and that many lines of "x y" follow;
// section 2's text holds the two values. Headers are read in pieces of 99
// characters, point lines of 79.
//
// Every reading operation opens the file, reads, scales what it read by the
// caller's factor, closes the file and gives 1 for success or 0; it reports
// nothing. The holder-number forms read the tool's file "outil<N>.hld".
#pragma once

#include "platform/files.h"

namespace kvl::support {

// A point of hold_points.
struct HoldPoint {
  float x;
  float y;
};

// "$KVLZONE\outil<N><text>" expanded with path normalisation, in one
// process-wide buffer of 200 characters that each call overwrites.
const char* hold_path(int n, const char* text);

// The number of the next section header of the open file, with its header
// text in `text` (cut to size - 1 characters, trailing characters of code 32
// or less removed) when a buffer is given. -1 at end of file, -2 without a
// file.
int hold_section(platform::Stream* file, char* text, int size);

// 1 when the file has a section 1 or 2, with the number of the first of
// them in *number; else 0 (*number is -1 at end of file).
int hold_has(const char* path, int* number);
int hold_has_n(int holder, int* number);

// 1 when section 2 is found before any section numbered 0 or below: *a and
// *b its two values times the scale (-99999 times the scale for a value the
// text lacks). Else 0 with both -99999.
int hold_pair(const char* path, float* a, float* b, float scale);
int hold_pair_n(int holder, float* a, float* b, float scale);

// 1 when section 1 was read whole: *xs and *ys hold *count points times the
// scale, shifted so that the profile starts at (0, 0) (only the first point
// is moved when it lies within 0.001 of the origin). The arrays come from
// platform::heap_alloc and belong to the caller (platform::heap_free).
// Else 0, with no arrays and a count of 0; a count below 1 is a failure.
int hold_profile(const char* path, float** xs, float** ys, int* count, float scale);
int hold_profile_n(int holder, float** xs, float** ys, int* count, float scale);

// The profile as one array of points (platform::heap_alloc).
int hold_points(const char* path, HoldPoint** points, int* count, float scale);
int hold_points_n(int holder, HoldPoint** points, int* count, float scale);

}  // namespace kvl::support
