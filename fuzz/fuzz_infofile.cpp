// Works on arbitrary bytes as a zone information file: searches, gets by
// key, a reuse search, a put, and the in-memory copy with its dump. Nothing
// may crash or hang, whatever the file holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "support/info/zone.h"

namespace {

struct NullSink : kvl::platform::ConsoleSink {
  void out(std::string_view) override {}
  void err(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvl::support;
  static const std::string dir = "/tmp/kvl-fuzz-info-" + std::to_string(::getpid());
  static const std::string name = dir + "/zone.inf";
  static const bool setup = [] {
    kvl::platform::make_directory(dir);
    setzone(dir.c_str());
    std::atexit([] {
      (void)kvl::platform::remove_file(name);
      (void)kvl::platform::remove_file(dir + "/zone.lck");
    });
    return true;
  }();
  (void)setup;
  static NullSink sink;
  kvl::platform::set_console_sink(&sink);
  {
    kvl::platform::Stream out;
    if (!out.open(name, kvl::platform::OpenMode::write_truncate)) return 0;
    out.write_all(data, size);
    out.close();
  }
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
  kvl::platform::set_console_sink(nullptr);
  return 0;
}
