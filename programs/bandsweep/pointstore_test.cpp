#include "programs/bandsweep/pointstore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "testing/expect_in_child.h"
#include "testing/run_stop.h"
#include "testing/trace_job.h"
#include "programs/workfiles/stops.h"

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
    flush_store();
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
      set_store_units(-1, -1);  // as at the run's end: the cache goes out
    }, std::string(name) + ": cannot be written");
    (void)platform::remove_file(job.path(job.tmp_rel("erreur.tmp")));
  }
}

// One random sequence of the four routines over points on both sides of
// 300000 and over more blocks than the cache holds: mostly walks along runs
// of points (as the sweep reads and flags pieces, both ways), some jumps,
// reads past the written end and numbers below 1. Every result read goes
// to the log.
std::vector<float> random_sequence(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<float> log;
  constexpr int kLow = kMemoryPoints - 2000;
  constexpr int kHigh = kMemoryPoints + 3 * kCachedBlocks * kBlockRecords;
  for (int i = kLow; i <= kMemoryPoints; ++i) ecrpt(i, 0, 0, 0, 0);  // the memory part from zero
  int i = kMemoryPoints - 50;
  for (int step = 0; step < 60000; ++step) {
    const unsigned op = rng() % 100;
    if (op < 3)
      i = kLow + static_cast<int>(rng() % (kHigh - kLow + 600));  // past the end at times
    else
      i = std::max(kLow, i + (op % 2 == 0 ? 1 : -1));
    const int at = op == 3 ? -static_cast<int>(rng() % 3) : i;
    const unsigned what = rng() % 10;
    const float v = static_cast<float>(rng() % 100000) / 8.0f;
    float x = -1, y = -1, z = -1;
    int flag = -7;
    if (what < 3) {
      ecrpt(at, v, v + 1, v - 1, static_cast<int>(rng() % 5) - 2);
    } else if (what < 5) {
      ecrpen(at, static_cast<int>(rng() % 7));
    } else if (what < 8) {
      litpt(at, x, y, z, flag);
      log.insert(log.end(), {x, y, z, static_cast<float>(flag)});
    } else {
      litpen(at, flag);
      log.push_back(static_cast<float>(flag));
    }
  }
  return log;
}

std::string bytes_of(const testing::TraceJob& job, const char* name) { return job.read(job.tmp_rel(name)); }

TEST(BandsweepPointStore, TheCacheGivesTheReadsAndTheFilesOfTheDirectTransfers) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    const testing::TraceJob cached, direct_job;
    std::vector<float> with_cache, without;
    testing::expect_in_child([&] {
      for (const bool cache : {true, false}) {
        const testing::TraceJob& job = cache ? cached : direct_job;
        ASSERT_EQ(platform::unit_open(30, job.path(job.tmp_rel("kvlfin.new")), direct(12)), platform::kOk);
        ASSERT_EQ(platform::unit_open(31, job.path(job.tmp_rel("kvlfin.pen")), direct(4)), platform::kOk);
        set_store_units(30, 31, cache);
        std::vector<float> log = random_sequence(seed);
        set_store_units(-1, -1);
        ASSERT_EQ(platform::unit_close(30), platform::kOk);
        ASSERT_EQ(platform::unit_close(31), platform::kOk);
        (cache ? with_cache : without) = std::move(log);
      }
      ASSERT_EQ(with_cache.size(), without.size());
      for (std::size_t k = 0; k < with_cache.size(); ++k) ASSERT_EQ(with_cache[k], without[k]) << seed << " at " << k;
    });
    for (const char* name : {"kvlfin.new", "kvlfin.pen"}) {
      const std::string a = bytes_of(cached, name), b = bytes_of(direct_job, name);
      EXPECT_GT(a.size(), static_cast<std::size_t>(kMemoryPoints) * 4) << name;
      EXPECT_TRUE(a == b) << name << " seed " << seed << ": " << a.size() << " against " << b.size() << " bytes";
    }
  }
}

TEST(BandsweepPointStore, RecordsWrittenInTheCacheCountForTheFilesEnds) {
  const testing::TraceJob job;
  with_store(job, [&] {
    // Only the flag of a far point: its point record does not read, the
    // records below it read as zeros; nothing is on file yet.
    const int far = kMemoryPoints + 5 * kBlockRecords + 7;
    ecrpen(far, 3);
    EXPECT_EQ(platform::stat_file(job.path(job.tmp_rel("kvlfin.pen")))->size, 0);
    int flag = 9;
    litpen(far, flag);
    EXPECT_EQ(flag, 3);
    float x, y, z;
    litpt(far, x, y, z, flag);
    EXPECT_EQ(x, kFailedX);
    EXPECT_EQ(flag, 3);
    litpen(far - 1, flag);
    EXPECT_EQ(flag, 0);
    flag = 9;
    litpen(far + 1, flag);
    EXPECT_EQ(flag, 9);
    // A point written in a later block makes the points below it read as
    // zeros, in a block loaded before it went out.
    ecrpt(far + 2 * kBlockRecords, 1, 2, 3, 4);
    litpt(far, x, y, z, flag);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(flag, 3);
    // Walking over more blocks than the cache holds sends them out, and they
    // read back from the files.
    for (int i = kMemoryPoints + 1; i <= kMemoryPoints + 2 * kCachedBlocks * kBlockRecords; ++i)
      ecrpen(i, i % 11);
    EXPECT_EQ(platform::unit_flush(31), platform::kOk);
    EXPECT_GT(platform::stat_file(job.path(job.tmp_rel("kvlfin.pen")))->size, kMemoryPoints * 4);
    for (int i = kMemoryPoints + 1; i <= kMemoryPoints + 2 * kCachedBlocks * kBlockRecords; i += 97) {
      litpen(i, flag);
      ASSERT_EQ(flag, i % 11) << i;
    }
    litpt(far + 2 * kBlockRecords, x, y, z, flag);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(flag, (far + 2 * kBlockRecords) % 11);
  });
}

TEST(BandsweepPointStore, AFailedWriteOfABlockLeavingTheCacheStopsTheRun) {
  const testing::TraceJob job;
  for (const char* name : {"kvlfin.new", "kvlfin.pen"}) {
    testing::expect_run_stop(job, [&] {
      platform::set_write_faults({0, false, name});
      (void)platform::unit_open(30, job.path(job.tmp_rel("kvlfin.new")), direct(12));
      (void)platform::unit_open(31, job.path(job.tmp_rel("kvlfin.pen")), direct(4));
      set_store_units(30, 31);
      for (int i = kMemoryPoints + 1;; ++i) ecrpt(i, 1, 2, 3, 0);  // ends at the first block out
    }, std::string(name) + ": cannot be written");
    (void)platform::remove_file(job.path(job.tmp_rel("erreur.tmp")));
  }
}

TEST(BandsweepPointStore, AStopFromElsewhereLeavesTheCachedRecordsOnFile) {
  const testing::TraceJob job;
  testing::expect_run_stop(job, [&] {
    (void)platform::unit_open(30, job.path(job.tmp_rel("kvlfin.new")), direct(12));
    (void)platform::unit_open(31, job.path(job.tmp_rel("kvlfin.pen")), direct(4));
    set_store_units(30, 31);
    ecrpt(kMemoryPoints + 1, 1, 2, 3, 5);
    ecrpt(kMemoryPoints + 3, 4, 5, 6, 0);
    ecrpen(kMemoryPoints + 4, 8);
    workfiles::stop_run("other stop");
  }, "other stop");
  const std::string points = bytes_of(job, "kvlfin.new"), flags = bytes_of(job, "kvlfin.pen");
  ASSERT_EQ(points.size(), (kMemoryPoints + 3) * 12u);
  ASSERT_EQ(flags.size(), (kMemoryPoints + 4) * 4u);
  auto word = [](const std::string& s, std::size_t at) {
    float f;
    std::memcpy(&f, s.data() + at, 4);
    return f;
  };
  const std::size_t p = kMemoryPoints * 12u, f = kMemoryPoints * 4u;
  EXPECT_EQ((std::vector<float>{word(points, p), word(points, p + 4), word(points, p + 8)}),
            (std::vector<float>{1, 2, 3}));
  // x of point 300002 (never written), x and z of point 300003.
  EXPECT_EQ((std::vector<float>{word(points, p + 12), word(points, p + 24), word(points, p + 32)}),
            (std::vector<float>{0, 4, 6}));
  EXPECT_EQ((std::vector<float>{word(flags, f), word(flags, f + 4), word(flags, f + 8), word(flags, f + 12)}),
            (std::vector<float>{5, 0, 0, 8}));
}

TEST(BandsweepPointStore, AFailedWriteAtAStopFromElsewhereIsShown) {
  const testing::TraceJob job;
  for (const char* name : {"kvlfin.new", "kvlfin.pen"}) {
    const testing::ChildResult r = testing::run_with_trace(job, [&] {
      platform::set_write_faults({0, false, name});
      (void)platform::unit_open(30, job.path(job.tmp_rel("kvlfin.new")), direct(12));
      (void)platform::unit_open(31, job.path(job.tmp_rel("kvlfin.pen")), direct(4));
      set_store_units(30, 31);
      ecrpt(kMemoryPoints + 1, 1, 2, 3, 5);  // held in the cache
      workfiles::stop_run("other stop");
    });
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_EQ(r.out, " other stop\n " + std::string(name) + ": cannot be written\n");
  }
}

}  // namespace
}  // namespace kvl::bandsweep
