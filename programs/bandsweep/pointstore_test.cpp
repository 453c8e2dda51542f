#include "programs/bandsweep/pointstore.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "testing/expect_in_child.h"
#include "testing/run_stop.h"
#include "testing/trace_job.h"

namespace kvl::bandsweep {
namespace {

platform::OpenOptions direct(int length) {
  platform::OpenOptions o;
  o.status = platform::FileStatus::replace;
  o.form = platform::RecordForm::unformatted;
  o.access = platform::FileAccess::direct;
  o.record_length = length;
  return o;
}

// The store with its scratch files in the job's $TMP, in a child process.
void with_store(const testing::TraceJob& job, const std::function<void()>& body) {
  testing::expect_in_child([&] {
    ASSERT_EQ(platform::unit_open(30, job.path(job.tmp_rel("kvlfin.new")), direct(12)), platform::kOk);
    ASSERT_EQ(platform::unit_open(31, job.path(job.tmp_rel("kvlfin.pen")), direct(4)), platform::kOk);
    set_store_units(30, 31);
    body();
  });
}

TEST(BandsweepPointStore, MemoryUpTo300000ThenRecordIOfBothFiles) {
  const testing::TraceJob job;
  with_store(job, [&] {
    ecrpt(300000, 1.0f, 2.0f, 3.0f, 0);
    EXPECT_EQ(platform::unit_flush(30), platform::kOk);
    EXPECT_EQ(platform::stat_file(job.path(job.tmp_rel("kvlfin.new")))->size, 0);  // in memory
    ecrpt(300001, 4.0f, 5.0f, 6.0f, 7);
    ecrpt(300003, 8.0f, 9.0f, 10.0f, -2);
    EXPECT_EQ(platform::unit_flush(30), platform::kOk);
    EXPECT_EQ(platform::unit_flush(31), platform::kOk);
    EXPECT_EQ(platform::stat_file(job.path(job.tmp_rel("kvlfin.new")))->size, 300003 * 12);
    EXPECT_EQ(platform::stat_file(job.path(job.tmp_rel("kvlfin.pen")))->size, 300003 * 4);

    float x, y, z;
    int flag = 99;
    litpt(300000, x, y, z, flag);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(flag, 0);
    litpt(300001, x, y, z, flag);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(flag, 7);
    litpt(300003, x, y, z, flag);
    EXPECT_EQ(flag, -2);
    // A record never written inside the file reads as zeros.
    litpt(300002, x, y, z, flag);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(flag, 0);

    // Flags round trip as integers, in memory and on file.
    for (const int i : {5, 300001}) {
      ecrpen(i, 123456);
      litpen(i, flag);
      EXPECT_EQ(flag, 123456) << i;
    }
    // Beyond the file: x = 99999 and the flag as it was.
    flag = 42;
    litpt(400000, x, y, z, flag);
    EXPECT_EQ(x, 99999.0f);
    EXPECT_EQ(flag, 42);
    litpen(400000, flag);
    EXPECT_EQ(flag, 42);
    // Numbers below 1 read as failed and write nothing.
    litpt(0, x, y, z, flag);
    EXPECT_EQ(x, 99999.0f);
    EXPECT_EQ(flag, 42);
    ecrpt(-3, 1, 1, 1, 1);
    ecrpen(0, 1);
    litpen(-1, flag);
    EXPECT_EQ(flag, 42);
  });
}

TEST(BandsweepPointStore, AFailedWriteStopsTheRun) {
  const testing::TraceJob job;
  for (const char* name : {"kvlfin.new", "kvlfin.pen"}) {
    testing::expect_run_stop(job, [&] {
      platform::set_write_faults({0, false, name});
      (void)platform::unit_open(30, job.path(job.tmp_rel("kvlfin.new")), direct(12));
      (void)platform::unit_open(31, job.path(job.tmp_rel("kvlfin.pen")), direct(4));
      set_store_units(30, 31);
      ecrpt(300001, 1, 2, 3, 0);
      (void)platform::unit_flush(30);
      (void)platform::unit_flush(31);
      ecrpt(300002, 1, 2, 3, 0);
    }, std::string(name) + ": cannot be written");
    (void)platform::remove_file(job.path(job.tmp_rel("erreur.tmp")));
  }
}

}  // namespace
}  // namespace kvl::bandsweep
