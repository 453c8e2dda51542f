// Failed writes, through the platform's failing-write seam, in child
// processes: every one stops the run with the file's name and loses no
// zone file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "programs/contprep/bridging.h"
#include "programs/contprep/ctpbrut.h"
#include "programs/contprep/ctppmm.h"
#include "programs/contprep/test_job.h"
#include "testing/run_stop.h"

namespace kvl::contprep {
namespace {

workfiles::Opt02 sweep_values(float a4) {
  workfiles::Opt02 v;
  v.a1 = 1.0f;
  v.i2 = 1;
  v.i3 = 1;
  v.a4 = a4;
  v.a5 = 10.0f;
  return v;
}

workfiles::LevelTable one_level() {
  workfiles::LevelTable t;
  t.count = 1;
  t.z[0] = -5.0f;
  return t;
}

// The zone file's scratch in the child: "<file>.<pid>.new".
std::string scratch_of(const std::string& file) {
  return file + "." + std::to_string(platform::process_id()) + ".new";
}

struct Fault {
  const char* name;
  std::string suffix;  // of the stream that fails; "@" stands for the child's scratch of pm1.2
  bool at_close;       // a full disk seen at close, else a write cut short
  const char* text;
};

class WriteFaultTest : public ContprepTest {
 protected:
  // Runs the body in a child with the fault set and checks the stop: the
  // input files that changed (the run's own scratch files pk.tmp, pl.tmp
  // and inter.tmp of the bridging may stay behind a stop), and no new file
  // of a rewrite left.
  void expect_fault(const Fault& f, const std::function<void()>& body, const std::vector<std::string>& changed,
                    bool bridging = false) {
    auto before = job.tmp_snapshot();
    const testing::ChildResult r = testing::run_with_trace(job, [&] {
      platform::WriteFaults faults;
      faults.name_suffix = f.suffix == "@" ? scratch_of("pm1.2") : f.suffix;
      if (f.at_close)
        faults.fail_flush = true;
      else
        faults.byte_budget = 20;
      platform::set_write_faults(faults);
      body();
    });
    SCOPED_TRACE(f.name);
    expect_stop(job, r, f.text);
    auto after = job.tmp_snapshot();
    if (bridging)
      for (const char* scratch : {"pk.tmp", "pl.tmp", "inter.tmp"}) {
        before.erase(scratch);
        after.erase(scratch);
      }
    EXPECT_EQ(changed_files(before, after), changed);
    for (const auto& [name, bytes] : after) EXPECT_EQ(name.find(".new"), std::string::npos) << name << " left";
  }
};

TEST_F(WriteFaultTest, BridgingBranch) {
  const std::vector<Fault> faults = {
      {"zone file, write", ".new", false, "pm1.1: cannot be rewritten"},
      {"zone file, close", ".new", true, "pm1.1: cannot be rewritten"},
      {"second zone file", "@", true, "pm1.2: cannot be rewritten"},
      {"sweep input, write", "pk.tmp", false, "pk.tmp: cannot be written"},
      {"sweep input, close", "pk.tmp", true, "pk.tmp: cannot be written"},
      {"polylines, write", "pl.tmp", false, "pl.tmp: cannot be written"},
      {"polylines, close", "pl.tmp", true, "pl.tmp: cannot be written"},
      {"feet, write", "inter.tmp", false, "inter.tmp: cannot be written"},
      {"feet, close", "inter.tmp", true, "inter.tmp: cannot be written"},
  };
  for (const Fault& f : faults) {
    // Two near squares (their bridge has a foot) in each of two zones.
    const std::vector<Record> zone = join({{brk()}, square(0, 0, 10), {brk()}, square(4, 11, 2)});
    job.zone(1, 1, zone);
    job.zone(1, 2, zone);
    const std::vector<std::string> changed =
        std::string(f.name) == "second zone file" ? std::vector<std::string>{"pm1.1"} : std::vector<std::string>{};
    expect_fault(f, [] { bridge_zones(sweep_values(4.0f), 1, one_level()); }, changed, true);
  }
}

TEST_F(WriteFaultTest, RingBranch) {
  for (const Fault& f : {Fault{"zone file, write", ".new", false, "pm1.1: cannot be rewritten"},
                         Fault{"zone file, close", ".new", true, "pm1.1: cannot be rewritten"},
                         Fault{"second zone file", "@", false, "pm1.2: cannot be rewritten"}}) {
    job.zone(1, 1, square(0, 0, 10));
    job.zone(1, 2, square(0, 0, 10));
    const std::vector<std::string> changed =
        std::string(f.name) == "second zone file" ? std::vector<std::string>{"pm1.1"} : std::vector<std::string>{};
    expect_fault(f, [] { ctpbrut(one_level(), 2.0f); }, changed);
  }
}

TEST_F(WriteFaultTest, Selection) {
  for (const bool at_close : {false, true}) {
    job.boundary(join({square(0, 0, 10), {brk()}}));
    job.pieces({{5.0f, 5.0f, 1.0f}, {6.0f, 6.0f, 1.0f}});
    job.put_tmp("inter.tmp", "old");
    expect_fault(Fault{"selection", ".new", at_close, "inter.tmp: cannot be written"}, [] { ctppmm(); }, {});
  }
}

}  // namespace
}  // namespace kvl::contprep
