#include "machining/geometry/sorting.h"

#include <cmath>
#include <utility>

namespace kvl::machining {

namespace {

// Insertion sort that carries each move over to the companion array.
template <typename Companion>
void insertion_sort(int n, float* a, Companion* k) {
  for (int i = 1; i < n; ++i) {
    const float v = a[i];
    Companion kv{};
    if (k != nullptr) kv = k[i];
    int j = i - 1;
    while (j >= 0 && a[j] > v) {
      a[j + 1] = a[j];
      if (k != nullptr) k[j + 1] = k[j];
      --j;
    }
    a[j + 1] = v;
    if (k != nullptr) k[j + 1] = kv;
  }
}

// Number of Shell passes. For some n (32767, 65534, ...) this is one more
// than floor(log2 n), so the gap of the last pass would be 0; the caller
// stops there.
int shell_pass_count(int n) {
  if (n <= 1) return 0;
  return static_cast<int>(1.4427f * std::log(static_cast<float>(n)) + 0.00001f);
}

template <typename Companion>
void shell_sort(int n, float* a, Companion* b) {
  const int passes = shell_pass_count(n);
  int gap = n;
  for (int pass = 0; pass < passes; ++pass) {
    gap /= 2;
    if (gap == 0) return;  // a gap-0 pass would compare an element with itself forever
    for (int j = 0; j + gap < n; ++j) {
      // Exchanges on greater only, stepping back by the gap: an exchange on
      // ties would walk every element of a run of equal keys back to its
      // start (quadratic time).
      for (int i = j; i >= 0 && a[i] > a[i + gap]; i -= gap) {
        std::swap(a[i], a[i + gap]);
        if (b != nullptr) std::swap(b[i], b[i + gap]);
      }
    }
  }
}

}  // namespace

void trireel(const int& n, float* a) { insertion_sort<int>(n, a, nullptr); }

void trirind(const int& n, float* a, int* k) { insertion_sort(n, a, k); }

void trishel(const int& n, float* a) { shell_sort<float>(n, a, nullptr); }

void trishe2(const int& n, float* a, float* b) { shell_sort(n, a, b); }

}  // namespace kvl::machining
