// Works on arbitrary bytes as a tool information file (outil5.inf): the
// typed gets of the seven types walked to their end (plunge points, texts,
// pairs, numbered items), gets by key, searches, payload rooms, a reuse
// search, puts and deletes, and the in-memory copy (load, gets, dump, and
// the write-back of a changed copy). Nothing may crash or hang, whatever the
// file holds.
#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_file.h"
#include "platform/text.h"
#include "support/info/outil.h"
#include "support/info/zone.h"

namespace {

using namespace kvl::support;

constexpr int kTool = 5;
constexpr int kWalk = 40;                // gets per type: bounds the time on many records
constexpr std::size_t kMaxInput = 8192;  // larger inputs add records, not paths

void typed_gets() {
  float x, y, zmax, zmin;
  int type;
  for (int st = 0, i = 0; i < kWalk && st >= 0; ++i) jgetpp(kTool, st, x, y, zmax, zmin, type);
  char buf[300];
  for (int st = 0, i = 0; i < kWalk && st >= 0; ++i) jgetip(kTool, st, buf, sizeof buf);
  for (int st = 0, i = 0; i < kWalk && st >= 0; ++i) jgeter(kTool, st, buf, 17);
  int st = 0;
  jgetipf(kTool, st, kvl::platform::FText(buf, 40));
  int a, b;
  for (int st2 = 0, i = 0; i < kWalk && st2 >= 0; ++i) jgetco(kTool, st2, a, b);
  for (int st2 = 0, i = 0; i < kWalk && st2 >= 0; ++i) jgetcs(kTool, st2, a, b);
  for (int st2 = 0, i = 0; i < kWalk && st2 >= 0; ++i) jgetcr(kTool, st2, a, b);
}

void by_key() {
  char buf[300];
  for (int key : {101, 102, 103, 104, 105, 106, 107, 41, 141, 100, 0}) {
    for (int st = 0, i = 0; i < kWalk && st >= 0; ++i) jlit(kTool, st, key, buf, sizeof buf);
    int st = 0;
    jlitf(kTool, st, key, kvl::platform::FText(buf, 30));
    st = 0;
    jsuivant(kTool, st, key);
  }
  for (int k = 1; k <= 3; ++k) {
    int st = k, room = 0;
    jtaille(kTool, st, room);
  }
  int room = 81, st = 0;
  jlibre(kTool, 102, room, st, 0);
}

void puts_and_deletes() {
  int st = -1;
  jputpp(kTool, st, 1.5f, 2.5f, 3.0f, -1.0f, 2);
  st = -1;
  jecritc(kTool, st, 41, "safety height");
  st = 1;
  jputco(kTool, st, 3, 4);  // rewrites record 1 in place when its room allows
  st = 2;
  jdelip(kTool, st);
  st = 0;
  jdelcr(kTool, st);
}

void memory_copy() {
  int st = 0;
  jmemload(kTool, st);
  if (st == 0) {
    char buf[300];
    for (int key : {101, 102, 104, 41, 100}) {
      for (int n = 0, i = 0; i < kWalk && n >= 0; ++i) {
        jmemlit(n, key, buf, sizeof buf);
        if (n >= 0) ++n;
      }
    }
    jmemdump();
    jmemfree(st);
  }
  st = 0;
  jmemon(kTool, st);
  if (st >= 0) {
    int n = 0;
    jecritc(kTool, n, 42, "in memory");
    n = 1;
    jdetruit(kTool, n, 104);
    jmemoff(st);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchDir dir("tool", {"outil5.inf", "outil5.lck"});
  static const bool setup = setzone(dir.path().c_str()) == 0;
  (void)setup;
  if (size > kMaxInput) return 0;
  const kvl::fuzz::QuietConsole quiet;
  if (!dir.write("outil5.inf", data, size)) return 0;
  // One get opens and closes the file on its own; the walks then run on
  // the file kept open, which spares a lock per call.
  int first = 0, a = 0, b = 0;
  jgetco(kTool, first, a, b);
  int kept = 0;
  jouvre(kTool, kept);
  typed_gets();
  by_key();
  jclose(kept);
  memory_copy();
  puts_and_deletes();
  int st = 0;
  jclose(st);
  return 0;
}
