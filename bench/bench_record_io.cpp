// Record I/O throughput: 1,000,000 result-file lines written with
// (3F10.3,I6) and read back list-directed, 1,000,000 unformatted 4-word
// records written and read, and a baseline doing the formatted work with
// snprintf and strtod (and strtof, for comparison) through the same
// buffered stream. The reads run on two sets of lines: coordinates from
// -1,000 to 1,048 ("narrow", at most 7 digits) and from -9,999.999 to
// 99,999.99 ("wide", up to 8 digits: about the whole range of a
// (3F10.3,I6) line; the result files write a line with a coordinate of
// -10,000 or less with (3F10.2,I6), as -10000.000 would fill its field).
// Every case writes its own input, so that any one runs alone.
#include <benchmark/benchmark.h>

#include "bench/scratch_dir.h"

#include <cstdint>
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

std::string path(const std::string& name) { return kvl::bench::scratch_path(name); }

kvl::bench::ScratchCleanup cleanup;

// Coordinates from -1000 to about 1048, varied from line to line; cheap to
// make, so that the loops time the record I/O.
float coord(int i, int k) { return static_cast<float>((i * 37 + k * 1013) & 0xFFFF) * 0.03125f - 1000.0f; }

// Coordinates from -9,999.999 to 99,999.99 in thousandths, spread over the
// range from line to line (the float nearest 99,999.999 is 100,000, which
// would fill its field).
float wide_coord(int i, int k) {
  const std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u + static_cast<std::uint32_t>(k) * 40503u;
  return static_cast<float>(static_cast<double>(static_cast<int>(h % 109999990u) - 9999999) / 1000.0);
}

enum class Lines { narrow, wide };

// Writes the lines of the set with (3F10.3,I6); returns the file's path.
std::string write_lines(Lines set) {
  static const Format point("(3F10.3,I6)");
  const std::string name = path(set == Lines::narrow ? "narrow.res" : "wide.res");
  auto c = set == Lines::narrow ? coord : wide_coord;
  if (unit_open(12, name, {FileStatus::replace}) != kOk) std::abort();
  for (int i = 0; i < kLines; ++i)
    if (write_formatted(12, point, c(i, 0), c(i, 1), c(i, 2), -1001 - i % 4) != kOk) std::abort();
  if (unit_close(12) != kOk) std::abort();
  return name;
}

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

void BM_ListRead(benchmark::State& state, Lines set) {
  const std::string name = write_lines(set);
  for (auto _ : state) {
    if (unit_open(10, name, {FileStatus::old_file}) != kOk) std::abort();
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
BENCHMARK_CAPTURE(BM_ListRead, narrow, Lines::narrow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListRead, wide, Lines::wide)->Unit(benchmark::kMillisecond);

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
void baseline_read(benchmark::State& state, Lines set) {
  const std::string name = write_lines(set);
  for (auto _ : state) {
    Stream s;
    if (!s.open(name, OpenMode::read)) std::abort();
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
void BM_BaselineStrtodRead(benchmark::State& state, Lines set) { baseline_read<true>(state, set); }
BENCHMARK_CAPTURE(BM_BaselineStrtodRead, narrow, Lines::narrow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaselineStrtodRead, wide, Lines::wide)->Unit(benchmark::kMillisecond);
void BM_BaselineStrtofRead(benchmark::State& state, Lines set) { baseline_read<false>(state, set); }
BENCHMARK_CAPTURE(BM_BaselineStrtofRead, narrow, Lines::narrow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaselineStrtofRead, wide, Lines::wide)->Unit(benchmark::kMillisecond);


void write_points() {
  const OpenOptions opts{FileStatus::replace, FilePosition::rewind, RecordForm::unformatted};
  if (unit_open(11, path("pm.tmp"), opts) != kOk) std::abort();
  for (int i = 0; i < kLines; ++i)
    if (write_unformatted(11, coord(i, 0), coord(i, 1), coord(i, 2), i) != kOk) std::abort();
  if (unit_close(11) != kOk) std::abort();
}

void BM_UnformattedWrite(benchmark::State& state) {
  for (auto _ : state) write_points();
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_UnformattedWrite)->Unit(benchmark::kMillisecond);

void BM_UnformattedRead(benchmark::State& state) {
  const OpenOptions opts{FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted};
  write_points();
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
