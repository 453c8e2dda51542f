// Loads arbitrary bytes as base.dim, base.res and basepart.bas of a zone,
// reads every item kept and walks its point lists, then drops tools on the
// model at its items' corners and along segments between them: nothing may
// crash, hang or read out of bounds, whatever the files hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/null_console.h"
#include "fuzz/zone_files.h"
#include "machining/partmodel/basefiles.h"
#include "machining/partmodel/dimbase.h"
#include "machining/partmodel/toolframe.h"
#include "machining/partmodel/toolheight.h"

namespace {

constexpr int kCapacity = 20000;
float points[3 * kCapacity];
constexpr int kQueryItems = 4;
constexpr int kProfile = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::machining;
  static const kvl::fuzz::ZoneFiles zone("dimbase", {"base.dim", "base.res", "basepart.bas"});
  const kvl::fuzz::NullConsole quiet;
  zone.write(data, size);
  int flag = 0;
  libase(1, 2, flag);
  const int items = std::min(basecmn_cmn.count, 10050);
  for (int k = 0; k <= items + 1; ++k) {
    int first, end, v10, entity;
    float box[6], allowance;
    lidim(k, first, end, box[0], box[1], box[2], box[3], box[4], box[5], allowance, v10, entity);
    int position = first, lists = 0;
    while (first != 0 && position < end && lists++ < 50) {
      int n = 0;
      float header[3];
      lipoints(points, kCapacity, n, position, header);
      if (n < 0) break;
    }
    float v;
    int i;
    lirres(v, first);
    lirint(i, end);
  }
  // Heights for a ball and a bull-nose tool at the corners of the first
  // items' boxes, and along the segments between them.
  for (const float flat : {0.0f, 1.5f}) {
    inioutb(1.0f, flat, 1);
    for (int k = 2; k < 2 + kQueryItems && k <= basecmn_cmn.count; ++k) {
      int first, end, v10, entity;
      float box[6], allowance;
      lidim(k, first, end, box[0], box[1], box[2], box[3], box[4], box[5], allowance, v10, entity);
      float z = 0;
      int zflag = 0;
      zpoint(box[0], box[2], 0.0f, z, zflag);
      zpoint(box[1], box[3], -0.2f, z, zflag);
      float step = 0.5f;
      int n = 0;
      projsegb(box[0], box[2], box[1], box[3], 0.0f, step, points, kProfile, n);
    }
  }
  ferbases();
  return 0;
}
