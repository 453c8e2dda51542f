// Loads arbitrary bytes as base.dim, base.res and basepart.bas of a zone,
// then reads every item kept and walks its point lists: nothing may crash,
// hang or read out of bounds, whatever the files hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/zone_files.h"
#include "machining/partmodel/basefiles.h"
#include "machining/partmodel/dimbase.h"
#include "platform/console.h"

namespace {

struct NullSink : kvl::platform::ConsoleSink {
  void out(std::string_view) override {}
  void err(std::string_view) override {}
};

constexpr int kCapacity = 20000;
float points[3 * kCapacity];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::machining;
  static const kvl::fuzz::ZoneFiles zone("dimbase", {"base.dim", "base.res", "basepart.bas"});
  static NullSink sink;
  kvl::platform::set_console_sink(&sink);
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
  ferbases();
  kvl::platform::set_console_sink(nullptr);
  return 0;
}
