// Reads arbitrary bytes as a direct-access unit file: the first byte picks
// the record length (4 to 64 bytes), the second how the reads are spread;
// the rest is the file. Every record within the file must read back as its
// bytes, a record number below 1 gives kWrongUse, a read longer than the
// record kReadShort, a record past the end kPastEnd. A record written
// behind the end reads back as written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz/scratch_file.h"
#include "platform/status.h"
#include "platform/units.h"

using namespace kvl::platform;

namespace {

constexpr int kUnit = 7;
constexpr int kMaxWords = 16;
constexpr std::size_t kMaxInput = 8192;  // larger inputs add records, not paths

// Reads `words` words of record `record` in two parts (integers, then
// reals) and checks the status and the bytes against the file.
void check_read(int record, int words, int length, int count, const std::uint8_t* file) {
  int ints[kMaxWords + 2] = {};
  float reals[kMaxWords + 2] = {};
  const int first = words / 2;
  const int st = read_direct(kUnit, record, std::span<int>(ints, static_cast<std::size_t>(first)),
                             std::span<float>(reals, static_cast<std::size_t>(words - first)));
  int expected = kOk;
  if (record < 1)
    expected = kWrongUse;
  else if (words * 4 > length)
    expected = kReadShort;
  else if (record > count)
    expected = kPastEnd;
  if (st != expected) __builtin_trap();
  if (st != kOk) return;
  const std::uint8_t* at = file + static_cast<std::size_t>(record - 1) * static_cast<std::size_t>(length);
  if (std::memcmp(ints, at, static_cast<std::size_t>(first) * 4) != 0) __builtin_trap();
  if (std::memcmp(reals, at + first * 4, static_cast<std::size_t>(words - first) * 4) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile scratch("direct");
  if (size < 2 || size > kMaxInput) return 0;
  const int length = 4 * (1 + data[0] % kMaxWords);
  const std::uint8_t spread = data[1];
  const std::uint8_t* file = data + 2;
  const std::size_t file_size = size - 2;
  if (!scratch.write(file, file_size)) return 0;
  OpenOptions options{FileStatus::old_file, FilePosition::rewind, RecordForm::unformatted,
                      FileAccess::direct, length};
  if (unit_open(kUnit, scratch.path(), options) != kOk) return 0;
  const int count = static_cast<int>(file_size / static_cast<std::size_t>(length));
  const int words_max = length / 4;
  // Every record in order, then back and forth as the file's bytes say.
  for (int r = 1; r <= count + 2; ++r) check_read(r, (r + spread) % (words_max + 2), length, count, file);
  for (std::size_t k = 0; k < file_size && k < 512; ++k) {
    const int record = static_cast<int>(file[k] % (count + 3)) - 1;
    check_read(record, (file[k] >> 3) % (words_max + 2), length, count, file);
  }
  // A record written behind the end extends the file and reads back.
  const int behind = count + 1 + spread % 3;
  int words[kMaxWords];
  for (int i = 0; i < kMaxWords; ++i) words[i] = static_cast<int>(spread) * 131 + i;
  const int n = 1 + spread % words_max;
  if (write_direct(kUnit, behind, std::span<const int>(words, static_cast<std::size_t>(n))) != kOk)
    __builtin_trap();
  int back[kMaxWords] = {};
  if (read_direct(kUnit, behind, std::span<int>(back, static_cast<std::size_t>(words_max))) != kOk)
    __builtin_trap();
  if (std::memcmp(back, words, static_cast<std::size_t>(n) * 4) != 0) __builtin_trap();
  for (int i = n; i < words_max; ++i)
    if (back[i] != 0) __builtin_trap();
  (void)unit_close(kUnit);
  return 0;
}
