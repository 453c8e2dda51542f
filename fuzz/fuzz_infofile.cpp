// Works on arbitrary bytes as a zone information file: searches, gets by
// key, a reuse search, a put, and the in-memory copy with its dump. Nothing
// may crash or hang, whatever the file holds.
#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_file.h"
#include "support/info/zone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::support;
  static const kvl::fuzz::ScratchDir dir("info", {"zone.inf", "zone.lck"});
  static const bool setup = setzone(dir.path().c_str()) == 0;
  (void)setup;
  const kvl::fuzz::QuietConsole quiet;
  if (!dir.write("zone.inf", data, size)) return 0;
  char buf[300];
  for (int key : {101, 105, 106, 109, 31, 113}) {
    int n = 0;
    for (int i = 0; i < 50 && n >= 0; ++i) zlit(n, key, buf, sizeof buf);
    n = 0;
    zsuivant(n, key);
  }
  int room = 81, n = 0;
  zlibre(100, room, n, 0);
  n = -1;
  zecritc(n, 32, "part base");
  int st = 0;
  zmemouvre(st);
  if (st == 0) {
    zdump();
    n = 0;
    zlit(n, 32, buf, sizeof buf);
    zmemferme(st);
  }
  return 0;
}
