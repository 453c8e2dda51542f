// Record I/O throughput: 1,000,000 result-file lines written with
// (3F10.3,I6) and read back list-directed, 1,000,000 unformatted 4-word
// records written and read, and a baseline doing the formatted work with
// snprintf and strtod (and strtof, for comparison) through the same
// buffered stream.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"

namespace {

using namespace kvl::platform;

constexpr int kLines = 1000000;

std::string work_dir() {
  static std::string dir = [] {
    std::string pattern = "/tmp/kvl-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

std::string path(const char* name) { return work_dir() + "/" + name; }

// Removes the work files when the benchmark ends.
struct Cleanup {
  Cleanup() { (void)work_dir(); }  // the directory outlives this object
  ~Cleanup() {
    for (const char* f : {"ours.res", "base.res", "pm.tmp"}) (void)remove_file(path(f));
    (void)::rmdir(work_dir().c_str());
  }
} cleanup;

// Coordinates from -1000 to about 1048, varied from line to line; cheap to
// make, so that the loops time the record I/O.
float coord(int i, int k) { return static_cast<float>((i * 37 + k * 1013) & 0xFFFF) * 0.03125f - 1000.0f; }

void BM_FormattedWrite(benchmark::State& state) {
  static const Format point("(3F10.3,I6)");
  for (auto _ : state) {
    if (unit_open(10, path("ours.res"), {FileStatus::replace}) != kOk) std::abort();
    for (int i = 0; i < kLines; ++i)
      if (write_formatted(10, point, coord(i, 0), coord(i, 1), coord(i, 2), -1001 - i % 4) != kOk) std::abort();
    if (unit_close(10) != kOk) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FormattedWrite)->Unit(benchmark::kMillisecond);

void BM_ListRead(benchmark::State& state) {
  for (auto _ : state) {
    if (unit_open(10, path("ours.res"), {FileStatus::old_file}) != kOk) std::abort();
    float x, y, z;
    int code;
    double sum = 0;
    int n = 0;
    while (read_list(10, x, y, z, code) == kOk) {
      sum += x + y + z + code;
      ++n;
    }
    if (n != kLines) std::abort();
    benchmark::DoNotOptimize(sum);
    (void)unit_close(10);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ListRead)->Unit(benchmark::kMillisecond);

void BM_BaselineSnprintfWrite(benchmark::State& state) {
  for (auto _ : state) {
    Stream s;
    if (!s.open(path("base.res"), OpenMode::write_truncate)) std::abort();
    char line[64];
    for (int i = 0; i < kLines; ++i) {
      const int n = std::snprintf(line, sizeof line, "%10.3f%10.3f%10.3f%6d\r\n", coord(i, 0), coord(i, 1),
                                  coord(i, 2), -1001 - i % 4);
      if (!s.write_all(line, static_cast<std::size_t>(n))) std::abort();
    }
    if (!s.close()) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_BaselineSnprintfWrite)->Unit(benchmark::kMillisecond);

// Reads the lines with a number parser of the C library: strtod (the
// baseline named for this layer), or strtof for comparison.
template <bool kDouble>
void baseline_read(benchmark::State& state) {
  for (auto _ : state) {
    Stream s;
    if (!s.open(path("base.res"), OpenMode::read)) std::abort();
    std::string buf(1 << 16, '\0');
    std::size_t len = 0;
    double sum = 0;
    int n = 0;
    bool end = false;
    while (!end || len > 0) {
      if (!end) {
        const std::size_t got = s.read(buf.data() + len, buf.size() - 1 - len);
        if (got == 0) end = true;
        len += got;
      }
      buf[len] = '\0';
      char* p = buf.data();
      char* stop = p + len;
      for (;;) {
        char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop - p)));
        if (nl == nullptr) break;
        *nl = '\0';
        char* q;
        float x, y, z;
        if constexpr (kDouble) {
          x = static_cast<float>(std::strtod(p, &q));
          y = static_cast<float>(std::strtod(q, &q));
          z = static_cast<float>(std::strtod(q, &q));
        } else {
          x = std::strtof(p, &q);
          y = std::strtof(q, &q);
          z = std::strtof(q, &q);
        }
        const long code = std::strtol(q, &q, 10);
        sum += x + y + z + static_cast<double>(code);
        ++n;
        p = nl + 1;
      }
      len = static_cast<std::size_t>(stop - p);
      std::memmove(buf.data(), p, len);
      if (end) break;
    }
    if (n != kLines) std::abort();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
void BM_BaselineStrtodRead(benchmark::State& state) { baseline_read<true>(state); }
BENCHMARK(BM_BaselineStrtodRead)->Unit(benchmark::kMillisecond);
void BM_BaselineStrtofRead(benchmark::State& state) { baseline_read<false>(state); }
BENCHMARK(BM_BaselineStrtofRead)->Unit(benchmark::kMillisecond);


void BM_UnformattedWrite(benchmark::State& state) {
  const OpenOptions opts{FileStatus::replace, FilePosition::rewind, RecordForm::unformatted};
  for (auto _ : state) {
    if (unit_open(11, path("pm.tmp"), opts) != kOk) std::abort();
    for (int i = 0; i < kLines; ++i)
      if (write_unformatted(11, coord(i, 0), coord(i, 1), coord(i, 2), i) != kOk) std::abort();
    if (unit_close(11) != kOk) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_UnformattedWrite)->Unit(benchmark::kMillisecond);

void BM_UnformattedRead(benchmark::State& state) {
  const OpenOptions opts{FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted};
  for (auto _ : state) {
    if (unit_open(11, path("pm.tmp"), opts) != kOk) std::abort();
    float x, y, z;
    int k;
    double sum = 0;
    int n = 0;
    while (read_unformatted(11, x, y, z, k) == kOk) {
      sum += x + y + z + k;
      ++n;
    }
    if (n != kLines) std::abort();
    benchmark::DoNotOptimize(sum);
    (void)unit_close(11);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_UnformattedRead)->Unit(benchmark::kMillisecond);

}  // namespace
