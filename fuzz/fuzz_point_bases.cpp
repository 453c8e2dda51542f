// Reads arbitrary bytes as the part base and its point and box bases
// (basepart.bas, basevisu.bas, baseface.bas, basedim.bas): the boxes of
// the model, single points and entity values. Opened read-only, so nothing
// is written; nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz/null_console.h"
#include "fuzz/zone_files.h"
#include "machining/partmodel/basefiles.h"
#include "machining/partmodel/partbase.h"
#include "machining/partmodel/partboxes.h"
#include "machining/partmodel/partparams.h"
#include "machining/partmodel/pointbases.h"
#include "support/frames/reperes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::machining;
  static const kvl::fuzz::ZoneFiles zone("pointbases", {"basepart.bas", "basevisu.bas", "baseface.bas", "basedim.bas"});
  static const bool calcul = kvl::support::frame_load(3, "CAD") == 0;
  (void)calcul;
  const kvl::fuzz::NullConsole quiet;
  zone.write(data, size);
  float box[6];
  boitsurf(1, box);
  boitsurf(2, box);
  boitdim(1, box);
  for (int e = 9; e <= 12; ++e) boitent(e, box);
  float lo, hi;
  bornval7(lo, hi);
  for (int b = 8; b <= 12; ++b) {
    for (int k = 0; k <= 20; ++k) {
      float x, y, z;
      int status = 0;
      lirpt(b, k, x, y, z, status);
      lirdim(k, box, status);
    }
  }
  for (int j = 0; j <= 13; ++j) {
    int v = 0, status = 0;
    float r = 0;
    lival(10, j, v, r, status);
    lihval(j, v, status);
  }
  int a = 0, b = 0, c = 0, d = 0;
  lipar(a, b, c, d);
  ferbases();
  return 0;
}
