/*
 * Exercises the lock functions on files in a job directory, mostly against a simulated clock, so
 * that waits of ten seconds take no real time. Each poll of a waiting lock function calls the
 * replaced sleep, which advances the clock and then runs on_sleep, where a test can touch or
 * remove the lock file as another process would. Tests then compare the status, the file's content
 * and the simulated time that passed. Callbacks report through a global log that the fixture
 * points at its own member. The last two tests fork real processes and use the real clock to check
 * the exclusion itself.
 */
#include "support/streams/lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/variant.h"
#include "testing/capture.h"
#include "testing/child.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using namespace std::string_literals;

// The process id that the lock code sees under FakeProcess; the literal 4242 in the expected file
// contents has to match it.
constexpr std::uint32_t kPid = 4242;
constexpr std::int64_t kOtherTime = 1700000000;  // modification time of another holder's file

// Replaces the clock, the sleep and the process id: a sleep advances the
// clock, and a test can act on the file system at given moments.
class FakeProcess {
 public:
  // The seams capture this, so the object must stay at its address while they are installed. They
  // are global: constructing a second FakeProcess takes over from the first.
  explicit FakeProcess(std::int64_t start_ms) : start_ms_(start_ms), ms_(start_ms) {
    platform::ProcessSeams s;
    // Gives whole seconds, cut off from the millisecond count. The limit on reads catches a loop
    // that watches the clock but never sleeps; simulated time would stand still in it and the test
    // would hang.
    s.clock = [this] {
      if (++clock_reads_ > 1000000) throw std::runtime_error("the wait reads the clock without end");
      return ms_ / 1000;
    };
    // Time moves before on_sleep runs, so the hook sees the moment at which the sleeper wakes, and
    // its file changes are visible to the very next poll. The limit turns an endless wait into a
    // failed test.
    s.sleep = [this](int n) {
      ms_ += n;
      if (++sleeps_ > 100000) throw std::runtime_error("the wait does not end");
      if (on_sleep) on_sleep(elapsed());
    };
    s.pid = [] { return kPid; };
    platform::set_process_seams(std::move(s));
  }
  ~FakeProcess() { platform::reset_process_seams(); }

  // Simulated seconds since construction, with the fraction kept. The lock code sees only whole
  // seconds, which is why the tests accept ranges rather than exact times.
  double elapsed() const { return static_cast<double>(ms_ - start_ms_) / 1000.0; }
  int sleeps() const { return sleeps_; }
  std::function<void(double)> on_sleep;

 private:
  std::int64_t start_ms_, ms_;
  int sleeps_ = 0;
  long clock_reads_ = 0;
};

// Records every callback call: the seconds argument and the fake time.
struct CallbackLog {
  std::vector<int> seconds;
  std::vector<double> at;
  int abort_after = -1;  // seconds at which the callback asks to stop
  FakeProcess* clock = nullptr;
};
// LockCallback is a plain function pointer and cannot capture anything, so the callback finds the
// log of the running test here.
CallbackLog* g_log = nullptr;

// Expects 77, the argument the tests register it with. The final call passes minus the status,
// which is never above zero; its result is ignored by the lock code, so only calls during the wait
// can abort.
int record_callback(int arg, const char* name, int seconds) {
  EXPECT_EQ(arg, 77);
  EXPECT_NE(name, nullptr);
  g_log->seconds.push_back(seconds);
  g_log->at.push_back(g_log->clock->elapsed());
  return g_log->abort_after >= 0 && seconds >= g_log->abort_after ? 1 : 0;
}

class LockTest : public ::testing::Test {
 protected:
  // Starts in the middle of a second, so the whole-second clock shows its
  // effect on the limits.
  LockTest() : fake(1000000000LL * 1000 + 400) { log.clock = &fake; g_log = &log; }
  // The callbacks, the verbose flag, the variant and the write faults are process-wide and outlive
  // the fixture. Without this reset they would leak into the next test, and the callback would use
  // a log that no longer exists.
  ~LockTest() override {
    lock_set_wait_callback(nullptr, 0);
    lock_set_gone_callback(nullptr, 0);
    lock_set_verbose(0);
    platform::set_variant(platform::Variant::standard);
    platform::clear_write_faults();
    g_log = nullptr;
  }

  std::string lock_name() const { return dir.path("zone/zone.lck"); }
  std::string content() const { return dir.read("zone/zone.lck"); }
  std::int64_t mtime(const std::string& name) const { return platform::stat_file(name).value().modified; }
  // A lock file of another process, unchanged since kOtherTime.
  void other_holder(const std::string& bytes = "99999\0"s) const {
    // The order matters: writing the file sets its modification time, so the fixed time has to be
    // applied afterwards.
    dir.write("zone/zone.lck", bytes);
    ASSERT_TRUE(platform::set_modified_time(lock_name(), kOtherTime));
  }

  testing::JobDir dir;
  FakeProcess fake;
  testing::ConsoleCapture console;
  CallbackLog log;
};

TEST_F(LockTest, FreeLockIsTakenAtOnceWithPidAndNul) {
  const std::string name = lock_name();
  int status = -9;
  const std::int64_t stamp = lock_take(name.c_str(), status);
  EXPECT_EQ(status, kLockTaken);
  EXPECT_EQ(content(), "4242\0"s);
  EXPECT_EQ(stamp, mtime(name));
  EXPECT_EQ(fake.sleeps(), 0);

  EXPECT_EQ(lock_check(name.c_str(), stamp), 1);
  EXPECT_EQ(lock_check(name.c_str(), 0), 0);
  struct Case {
    std::int64_t offset;
    int held;
  } cases[] = {{5, 1}, {6, 0}, {60, 0}, {-100, 1}};
  // The check is one-sided: the file's time minus the stamp must be below 6. So 5 still counts as
  // held and 6 does not, while a file 100 seconds older than the stamp counts as held too. The
  // last case also leaves the time that the second take below must return.
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::set_modified_time(name, stamp + c.offset));
    EXPECT_EQ(lock_check(name.c_str(), stamp), c.held) << c.offset;
  }

  // A lock this process already holds is taken again at once, with the
  // file's current time.
  const std::int64_t again = lock_take(name.c_str(), status);
  EXPECT_EQ(status, kLockTaken);
  EXPECT_EQ(again, stamp - 100);
  EXPECT_EQ(fake.sleeps(), 0);
  EXPECT_EQ(console.out_text, "");  // silent without the verbose flag
}

// The clock starts at .4 of a second, so it shows a difference of 10 after 9.6 simulated seconds.
// The file is removed in that poll, one more 200 ms sleep follows, and the create succeeds at 9.8;
// hence an upper limit of 10.0.
TEST_F(LockTest, AbandonedLockIsRemovedAfterTenClockSeconds) {
  other_holder();
  lock_set_verbose(1);
  int status = -9;
  const std::string name = lock_name();
  const std::int64_t stamp = lock_take(name.c_str(), status);
  EXPECT_EQ(status, kLockTakenAfterRemoval);
  EXPECT_EQ(content(), "4242\0"s);
  EXPECT_EQ(stamp, mtime(name));
  EXPECT_GE(fake.elapsed(), 9.0);
  EXPECT_LE(fake.elapsed(), 10.0);
  EXPECT_EQ(console.out_text, "TIME OUT [Lock " + name + "] (1700000000 , 1700000000)\n");
}

// The touch at 5.0 is seen when the clock shows second 5, and the count starts again from there.
// The limit is reached at second 15, which is 14.6 elapsed, and the lock is taken one poll later
// at 14.8.
TEST_F(LockTest, ChangedLockTimeRestartsTheCount) {
  other_holder();
  lock_set_verbose(1);
  bool touched = false;
  fake.on_sleep = [&](double t) {
    if (!touched && t >= 5.0) {
      touched = true;
      ASSERT_TRUE(platform::set_modified_time(lock_name(), kOtherTime + 100));
    }
  };
  int status = -9;
  const std::string name = lock_name();
  lock_take(name.c_str(), status);
  EXPECT_EQ(status, kLockTakenAfterRemoval);
  EXPECT_GE(fake.elapsed(), 14.0);
  EXPECT_LE(fake.elapsed(), 15.4);
  EXPECT_EQ(console.out_text, "[Lock " + name + "] 1700000000 -> 1700000100\n" + "TIME OUT [Lock " + name +
                                  "] (1700000100 , 1700000100)\n");
}

TEST_F(LockTest, LockFileThatNeverConfirmsIsWaitedForNotSpunOn) {
  // Each of these reads as not ours; the last reads as ours in the short
  // read-back after the create and as another id in the full read.
  const std::string cases[] = {""s, "abc"s, "0000000000000004242" "7\0"s};
  for (const auto& bytes : cases) {
    console.out_text.clear();
    other_holder(bytes);
    lock_set_verbose(1);
    // Takes over the seams from fake, so the elapsed time is read from local. It starts on a full
    // second: the limit is reached at 10.0 and the lock taken at 10.2, past the 10.0 allowed in
    // the tests that start at .4.
    FakeProcess local(2000000000LL * 1000);
    int status = -9;
    const std::string name = lock_name();
    lock_take(name.c_str(), status);
    EXPECT_EQ(status, kLockTakenAfterRemoval) << bytes;
    EXPECT_EQ(content(), "4242\0"s);
    EXPECT_GE(local.elapsed(), 9.0);
    EXPECT_LE(local.elapsed(), 10.4);
  }
  // The output is cleared at the start of each case, so this looks at the third one only. The
  // printed id is the whole text of the file, not the shortened read-back.
  EXPECT_NE(console.out_text.find("\nverif error : startpid = 4242 , lockpid = 00000000000000042427\n\n"),
            std::string::npos)
      << console.out_text;
}

// A create that fails for another reason than an existing file gives -2, and lock_take gives up
// without polling. No file was ever seen, so the stamp is 0.
TEST_F(LockTest, MissingDirectoryGivesUpAtOnce) {
  const std::string name = dir.path("nodir/zone.lck");
  int status = -9;
  EXPECT_EQ(lock_take(name.c_str(), status), 0);
  EXPECT_EQ(status, kLockGivenUp);
  EXPECT_EQ(fake.sleeps(), 0);
  EXPECT_FALSE(dir.exists("nodir"));
}

// The file is created before the id is written, so a fault in between must not leave it behind:
// others would take it for a held lock and wait until it counts as abandoned.
TEST_F(LockTest, FailedWriteRemovesTheFileAndGivesUp) {
  const platform::WriteFaults faults[] = {{0, false, "zone.lck"}, {-1, true, "zone.lck"}};
  for (const auto& f : faults) {
    platform::set_write_faults(f);
    int status = -9;
    EXPECT_EQ(lock_take(lock_name().c_str(), status), 0);
    EXPECT_EQ(status, kLockGivenUp);
    EXPECT_FALSE(dir.exists("zone/zone.lck"));
    EXPECT_EQ(fake.sleeps(), 0);
  }
}

TEST_F(LockTest, TryCreateAndVerifyAreTheStepsOfTheTake) {
  const std::string name = lock_name();
  struct Case {
    const char* what;
    const char* existing;  // nullptr: no file
    // The length is given separately because a NUL inside the literal would end the string if it
    // were built from the pointer alone.
    std::size_t length;
    int result;
    std::string after;
  } cases[] = {
      {"free", nullptr, 0, 0, "4242\0"s},
      {"already ours", "4242\0", 5, 0, "4242\0"s},
      {"ours without the NUL", "4242", 4, 0, "4242"s},
      {"another id", "99999\0", 6, -1, "99999\0"s},
      {"empty", "", 0, -1, ""s},
      // Only the first 19 bytes are read back after a failed create.
      {"ours after 19 bytes", "00000000000000000004242", 23, -1, "00000000000000000004242"s},
  };
  // The content is compared after each call as well, since a failed create must leave an existing
  // file exactly as it was, even one that counts as ours but lacks the NUL.
  for (const Case& c : cases) {
    (void)platform::remove_file(name);
    if (c.existing != nullptr) dir.write("zone/zone.lck", std::string(c.existing, c.length));
    EXPECT_EQ(lock_try_create(name.c_str()), c.result) << c.what;
    EXPECT_EQ(content(), c.after) << c.what;
  }
  EXPECT_EQ(lock_try_create(dir.path("nodir/zone.lck").c_str()), -2);
  platform::set_write_faults({0, false, "zone.lck"});
  (void)platform::remove_file(name);
  EXPECT_EQ(lock_try_create(name.c_str()), -2);  // created, but the id could not be written
  EXPECT_FALSE(dir.exists("zone/zone.lck"));
  platform::clear_write_faults();

  // lock_verify reads up to 256 bytes as a decimal number.
  dir.write("zone/zone.lck", "4242\0"s);
  ASSERT_TRUE(platform::set_modified_time(name, kOtherTime));
  EXPECT_EQ(lock_verify(name.c_str(), kPid), kOtherTime);
  EXPECT_EQ(lock_verify(name.c_str(), 4243), 0);
  dir.write("zone/zone.lck", "00000000000000000004242\0junk"s);
  // The same digits that lock_try_create rejects are accepted here: 19 zeros fill its short read,
  // while this one reaches 4242. The text ends at the NUL, so the bytes after it do not count. The
  // write renewed the file's time, so only a non-zero result can be expected.
  EXPECT_NE(lock_verify(name.c_str(), kPid), 0);
  // Switched on only now, so that the mismatch with 4243 above adds nothing to the output compared
  // below.
  lock_set_verbose(1);
  dir.write("zone/zone.lck", ""s);
  EXPECT_EQ(lock_verify(name.c_str(), kPid), 0);
  EXPECT_EQ(lock_verify(dir.path("zone/none.lck").c_str(), kPid), 0);
  EXPECT_EQ(console.out_text, "\nread error : nblu = 0\n\n\nstat error : nomfic = " + dir.path("zone/none.lck") + "\n\n");
}

TEST_F(LockTest, WaitCallbackIsThrottledAndGetsMinusTheStatus) {
  lock_set_wait_callback(record_callback, 77);
  struct Case {
    const char* what;
    bool held;
    bool missing_dir;
    int abort_after;
    int status;
  } cases[] = {
      {"free", false, false, -1, kLockTaken},
      {"abandoned", true, false, -1, kLockTakenAfterRemoval},
      {"missing directory", false, true, -1, kLockGivenUp},
      {"aborted", true, false, 3, kLockAborted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)platform::remove_file(lock_name());
    if (c.held) other_holder();
    // Assigning a new value empties the log but keeps its address, so g_log stays valid. The clock
    // pointer is lost with the old value and has to be set again.
    log = CallbackLog{};
    log.clock = &fake;
    log.abort_after = c.abort_after;
    const double t0 = fake.elapsed();
    int status = -9;
    const std::string name = c.missing_dir ? dir.path("nodir/x.lck") : lock_name();
    const std::int64_t stamp = lock_take(name.c_str(), status);
    EXPECT_EQ(status, c.status);
    // Even a lock that is free at once gives one call, the closing one with minus the status; for
    // kLockTaken that is 0.
    ASSERT_FALSE(log.seconds.empty());
    EXPECT_EQ(log.seconds.back(), -c.status);
    // Stops before the last entry, which is the closing call: it is not throttled and its seconds
    // are a negated status. The 0.8 leaves one poll of 200 ms as slack below a full second.
    for (std::size_t i = 1; i + 1 < log.at.size(); ++i) {
      EXPECT_GE(log.at[i] - log.at[i - 1], 0.8) << "callback more often than once a second";
      EXPECT_GE(log.seconds[i], log.seconds[i - 1]);
    }
    if (c.status == kLockAborted) {
      EXPECT_EQ(stamp, kOtherTime);  // the other holder's time
      EXPECT_EQ(content(), "99999\0"s);
      EXPECT_LT(fake.elapsed() - t0, 5.0);
    }
    // The first poll only sets the reference time. After that one call follows for each clock
    // second from 1 to 10, and the closing call makes 11, so 8 is a loose lower bound.
    if (c.status == kLockTakenAfterRemoval) {
      EXPECT_GE(log.seconds.size(), 8u);
    }
  }
}

// An empty file names no owner and is removed in every variant, because contchain leaves its locks
// empty. For the absent file the directory zone exists, so the bare name is not tried and the
// result stays 2.
TEST_F(LockTest, ReleaseRemovesOnlyOurOwnOrAnEmptyLock) {
  struct Case {
    const char* what;
    std::string bytes;  // "" with present = false: no file
    bool present;
    int result;
    bool remains;
  } cases[] = {
      {"ours", "4242\0"s, true, 1, false},
      {"ours without NUL", "4242", true, 1, false},
      {"empty (older protocol)", "", true, 1, false},
      {"another process's", "4243\0"s, true, 2, true},
      {"absent", "", false, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    (void)platform::remove_file(lock_name());
    if (c.present) dir.write("zone/zone.lck", c.bytes);
    int result = -9;
    lock_release(lock_name().c_str(), result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dir.exists("zone/zone.lck"), c.remains);
  }
}

TEST_F(LockTest, BareNameInCurrentDirectoryIsCheckedAndReleased) {
  dir.write("x.lck", "4242\0"s);
  const std::int64_t stamp = mtime(dir.path("x.lck"));
  testing::ChildOptions options;
  options.cwd = dir.root();
  // A bare name is resolved against the current directory, so this runs in a child with its own
  // working directory. The outcome comes back in the exit code: 101 means held under nodir, not
  // held under zone, and released with result 1.
  const auto r = testing::run_in_child(
      [stamp] {
        int result = 0;
        const int held = lock_check("nodir/x.lck", stamp);
        const int held_elsewhere = lock_check("zone/x.lck", stamp);  // directory exists: no fallback
        lock_release("zone/x.lck", result);
        if (result != 2) return 10 + result;
        lock_release("nodir\\x.lck", result);
        return held * 100 + held_elsewhere * 10 + result;
      },
      options);
  EXPECT_EQ(r.exit_code, 101) << r.err;
  EXPECT_FALSE(dir.exists("x.lck"));
}

// The cases share one running clock, so each measures from its own t0. With a time-out of 3 the
// third case starts at .2 of a second, removes the file after 2.8 and notices that it is gone
// after the next sleep, at 3.0.
TEST_F(LockTest, WaitGone) {
  lock_set_gone_callback(record_callback, 77);
  struct Case {
    const char* what;
    bool present;
    int timeout;
    double removed_by_other_at;  // < 0: nobody removes it
    int abort_after;
    int status;
    double min_elapsed, max_elapsed;
    bool remains;
  } cases[] = {
      {"absent", false, -1, -1, -1, kGone, 0, 0, false},
      {"time-out -1 means 10 s", true, -1, -1, -1, kGoneRemoved, 9.0, 10.4, false},
      {"time-out 3", true, 3, -1, -1, kGoneRemoved, 2.0, 3.4, false},
      {"removed by its holder", true, -1, 2.0, -1, kGone, 2.0, 2.4, false},
      {"aborted", true, -1, -1, 2, kGoneAborted, 1.0, 3.4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.present) other_holder();
    log = CallbackLog{};
    log.clock = &fake;
    log.abort_after = c.abort_after;
    const double t0 = fake.elapsed();
    // Set anew for each case because it refers to that case's c and t0, which end with the loop
    // body.
    fake.on_sleep = [&](double t) {
      if (c.removed_by_other_at >= 0 && t - t0 >= c.removed_by_other_at) (void)platform::remove_file(lock_name());
    };
    int status = -9;
    lock_wait_gone(lock_name().c_str(), status, c.timeout);
    EXPECT_EQ(status, c.status);
    EXPECT_GE(fake.elapsed() - t0, c.min_elapsed);
    EXPECT_LE(fake.elapsed() - t0, c.max_elapsed);
    EXPECT_EQ(dir.exists("zone/zone.lck"), c.remains);
    // The closing call comes even when the file was absent from the start; it then passes 0 for
    // kGone.
    ASSERT_FALSE(log.seconds.empty());
    EXPECT_EQ(log.seconds.back(), -c.status);
    (void)platform::remove_file(lock_name());
  }
}

TEST_F(LockTest, ContchainKeepsEmptyLocksAndWaitsEvenForItsOwn) {
  platform::set_variant(platform::Variant::contchain);
  lock_set_wait_callback(record_callback, 77);  // the older protocol calls none
  const std::string name = lock_name();
  int status = -9;
  std::int64_t stamp = lock_take(name.c_str(), status);
  EXPECT_EQ(status, kLockTaken);
  EXPECT_EQ(content(), "");
  EXPECT_EQ(stamp, mtime(name));
  EXPECT_EQ(fake.sleeps(), 0);

  // An empty file cannot be recognised as this process's own, so the second take waits out the
  // full period and removes the lock it made itself. After the removal the older protocol tries
  // again without another sleep, so it succeeds at 9.6.
  stamp = lock_take(name.c_str(), status);
  EXPECT_EQ(status, kLockTakenAfterRemoval);
  EXPECT_EQ(content(), "");
  EXPECT_EQ(stamp, mtime(name));
  EXPECT_GE(fake.elapsed(), 9.0);
  EXPECT_LE(fake.elapsed(), 10.4);
  EXPECT_TRUE(log.seconds.empty());
  EXPECT_EQ(console.out_text, "");
}

// The older protocol compares the file's time only at the end of a period. The touch at 5.0 is
// therefore noticed at 9.6, a second period of 10 starts there, and the lock is taken at 19.6; the
// current protocol would count from the touch itself.
TEST_F(LockTest, ContchainWaitsAnotherPeriodWhileTheTimeGrows) {
  platform::set_variant(platform::Variant::contchain);
  other_holder("");
  bool touched = false;
  fake.on_sleep = [&](double t) {
    if (!touched && t >= 5.0) {
      touched = true;
      ASSERT_TRUE(platform::set_modified_time(lock_name(), kOtherTime + 50));
    }
  };
  int status = -9;
  lock_take(lock_name().c_str(), status);
  EXPECT_EQ(status, kLockTakenAfterRemoval);
  EXPECT_GE(fake.elapsed(), 19.0);
  EXPECT_LE(fake.elapsed(), 20.4);
}

TEST_F(LockTest, ContchainGivesUpWhenTheLockCannotBeCreatedForThreeSeconds) {
  platform::set_variant(platform::Variant::contchain);
  // The parent of the lock name exists but is a plain file. The create therefore fails each time,
  // yet the fallback to the bare name, meant for a missing directory, does not apply. The file is
  // first seen missing at second 0 and the take gives up at second 3, after 2.6 elapsed.
  dir.write("zone/plain", "not a directory");
  int status = -9;
  EXPECT_EQ(lock_take(dir.path("zone/plain/x.lck").c_str(), status), 0);
  EXPECT_EQ(status, kLockGivenUp);
  EXPECT_GE(fake.elapsed(), 2.0);
  EXPECT_LE(fake.elapsed(), 3.4);
}

TEST_F(LockTest, OlderProtocolTakesTheBareNameWhenTheDirectoryIsMissing) {
  testing::ChildOptions options;
  options.cwd = dir.root();
  const auto r = testing::run_in_child(
      [] {
        platform::set_variant(platform::Variant::contchain);
        int status = -9, result = -9;
        const std::int64_t stamp = lock_take("nodir\\x.lck", status);
        if (status != kLockTaken || stamp == 0) return 10 + status;
        if (!platform::file_exists("x.lck")) return 20;
        const int held = lock_check("nodir\\x.lck", stamp);
        lock_release("nodir\\x.lck", result);
        return held * 10 + result;
      },
      options);
  // 11 is made of held 1 and release result 1: check and release have to find the lock under the
  // bare name, although they are given the name with the directory.
  EXPECT_EQ(r.exit_code, 11) << r.err;
  EXPECT_FALSE(dir.exists("x.lck"));
}

TEST_F(LockTest, BandsweepWritesThePidWithoutNul) {
  platform::set_variant(platform::Variant::bandsweep);
  const std::string name = lock_name();
  int status = -9;
  lock_take(name.c_str(), status);
  EXPECT_EQ(status, kLockTaken);
  EXPECT_EQ(content(), "4242");
  // Unlike contchain, bandsweep reads the file back after a failed create and finds its own id, so
  // no wait follows.
  lock_take(name.c_str(), status);  // its own lock: read back as ours
  EXPECT_EQ(status, kLockTaken);
  EXPECT_EQ(fake.sleeps(), 0);

  other_holder("777");
  lock_take(name.c_str(), status);
  EXPECT_EQ(status, kLockTakenAfterRemoval);
  EXPECT_EQ(content(), "4242");
  EXPECT_GE(fake.elapsed(), 9.0);

  (void)platform::remove_file(name);
  platform::set_write_faults({0, false, "zone.lck"});
  // The create itself succeeded and only the write failed, so the file is not read back: the take
  // gives up at once and the file is gone.
  EXPECT_EQ(lock_take(name.c_str(), status), 0);
  EXPECT_EQ(status, kLockGivenUp);
  EXPECT_FALSE(dir.exists("zone/zone.lck"));
}

// This variant removes the file only when more than the time-out has passed, where the current
// protocol acts as soon as it is reached. With 2, the clock must show a difference of 3, which
// happens at 2.6; the function returns without a further sleep.
TEST_F(LockTest, OlderWaitGoneRemovesOnlyAfterTheTimeOutIsExceeded) {
  platform::set_variant(platform::Variant::contchain);
  other_holder("");
  int status = -9;
  lock_wait_gone(lock_name().c_str(), status, 2);
  EXPECT_EQ(status, kGoneRemoved);
  EXPECT_FALSE(dir.exists("zone/zone.lck"));
  EXPECT_GE(fake.elapsed(), 2.0);  // a clock difference of 3
  EXPECT_LE(fake.elapsed(), 3.0);
}

// Real processes, real clock and sleep.

int wait_child(pid_t pid) {
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0) {
  }
  return WIFEXITED(st) ? WEXITSTATUS(st) : 200;
}

// Installs no FakeProcess, so sleeps are real and each forked child has its own process id as
// owner id.
class LockProcessTest : public ::testing::Test {
 protected:
  testing::JobDir dir;
};

TEST_F(LockProcessTest, SecondProcessWaitsForTheHolder) {
  const std::string name = dir.path("zone/zone.lck");
  const std::string marker = dir.path("zone/released");
  int status = -9;
  lock_take(name.c_str(), status);
  ASSERT_EQ(status, kLockTaken);
  // Forked while the parent holds the lock. The child has another id, so the file counts as
  // foreign to it. It reports by exit code through _exit, since its failures would not reach the
  // parent's test run and the fixture must not be torn down twice.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int st = -9, result = -9;
    lock_take(name.c_str(), st);
    // The lock must not come before the holder let it go.
    const bool after_release = platform::file_exists(marker);
    const std::string mine = std::to_string(::getpid()) + '\0';
    platform::Stream s;
    std::string bytes(32, '\0');
    // Shrinks the text to the bytes actually read; a failed open leaves it empty, so the
    // comparison with the child's id fails.
    bytes.resize(s.open(name, platform::OpenMode::read) ? s.read(bytes.data(), bytes.size()) : 0);
    (void)s.close();
    lock_release(name.c_str(), result);
    ::_exit(st == kLockTaken && after_release && bytes == mine && result == 1 ? 0 : 1);
  }
  // Long enough for several 200 ms polls by the child, and far below the 10 seconds after which it
  // would remove the lock and report kLockTakenAfterRemoval.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(dir.read("zone/zone.lck"), std::to_string(::getpid()) + '\0');
  // The marker is written before the release. In the other order the child could take the lock and
  // look for the marker before it exists.
  dir.write("zone/released", "");
  int result = -9;
  lock_release(name.c_str(), result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(wait_child(pid), 0);
  EXPECT_FALSE(dir.exists("zone/zone.lck"));
}

// Each round reads the counter, pauses and writes it back plus one. If two processes were inside
// at once, one increment would be lost and the total would stay below 4 * 8 = 32.
TEST_F(LockProcessTest, ProcessesUpdateAGuardedCounterOneAtATime) {
  const std::string name = dir.path("zone/counter.lck");
  const std::string counter = dir.path("zone/counter");
  dir.write("zone/counter", "0");
  constexpr int kProcesses = 4, kRounds = 8;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0; i < kRounds; ++i) {
        int st = -9, result = -9;
        lock_take(name.c_str(), st);
        if (st != kLockTaken) ::_exit(10 + st);
        platform::Stream s;
        char buf[32] = {};
        if (!s.open(counter, platform::OpenMode::read_write)) ::_exit(3);
        const std::size_t n = s.read(buf, sizeof buf - 1);
        const int value = std::stoi(std::string(buf, n));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));  // widen the window
        const std::string next = std::to_string(value + 1);
        // The new value is written over the old one without truncating; that works because the
        // counter only grows and never gets fewer digits. The file is closed before the release,
        // so that the next holder reads the finished value.
        if (!s.seek(0) || !s.write_all(next) || !s.close()) ::_exit(4);
        lock_release(name.c_str(), result);
        if (result != 1) ::_exit(5);
      }
      ::_exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) EXPECT_EQ(wait_child(pid), 0);
  EXPECT_EQ(dir.read("zone/counter"), std::to_string(kProcesses * kRounds));
  EXPECT_FALSE(dir.exists("zone/counter.lck"));
}

}  // namespace
}  // namespace kvl::support
