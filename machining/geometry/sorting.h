// Sorts of real arrays, ascending, in place. Arrays are passed as a pointer
// to their first element with their count beside them; counts of 0 or less
// leave them untouched.
#pragma once

namespace kvl::machining {

// Insertion sort (stable): each element moves down past every earlier
// element that is strictly greater.
void trireel(const int& n, float* a);
// As trireel; k is permuted with a.
void trirind(const int& n, float* a, int* k);
// Shell sort (not stable): int(1.4427 ln n + 0.00001) passes, the gap
// halved before each; a pass whose gap reaches 0 ends the sort. Elements are
// exchanged when the first is greater, so runs of equal keys cost no more
// than distinct keys.
void trishel(const int& n, float* a);
// As trishel; b is permuted with a.
void trishe2(const int& n, float* a, float* b);

}  // namespace kvl::machining
