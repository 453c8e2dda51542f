// Several processes updating the same zone file and the same tool file at
// once: every update must be there afterwards and the files must read back
// clean.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/shutdown.h"
#include "testing/inforec_testing.h"
#include "support/info/outil.h"
#include "support/info/zone.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

using namespace testing_info;

constexpr int kProcesses = 4;
constexpr int kUpdates = 200;
constexpr int kTool = 5;
// The workers store their own texts under 50 to 53 and 60 to 63, so 33 collides with none of them
// and the counter can be told apart by its code alone.
constexpr int kCounterKey = 33;

// Adds one to the counter record under a held file, so that the read and
// the rewrite happen under one lock.
bool bump_zone_counter() {
  int st = 0;
  zouvre(st);
  if (st != 0) return false;
  char buf[20];
  int n = 0;
  const int len = zlit(n, kCounterKey, buf, sizeof buf);
  // The counter is stored right-aligned in ten columns; std::stoi skips the leading blanks, so "
  // 7" reads back as 7.
  const int value = n > 0 ? std::stoi(std::string(buf, static_cast<std::size_t>(len))) : 0;
  // When no counter was found, n must not stay negative: 0 makes the put append the first counter,
  // while a negative n asks for the reuse of a deleted record.
  if (n < 0) n = 0;
  char text[20];
  std::snprintf(text, sizeof text, "%10d", value + 1);
  zecritc(n, kCounterKey, text);
  const bool ok = n > 0;
  // The outcome is kept before closing, so a failed put still releases the file for the other
  // processes.
  zferme(st);
  return ok && st == 0;
}

bool bump_tool_counter() {
  int st = 0;
  jouvre(kTool, st);
  if (st != 0) return false;
  char buf[20];
  int n = 0;
  const int len = jlit(kTool, n, kCounterKey, buf, sizeof buf);
  const int value = n > 0 ? std::stoi(std::string(buf, static_cast<std::size_t>(len))) : 0;
  if (n < 0) n = 0;
  char text[20];
  std::snprintf(text, sizeof text, "%10d", value + 1);
  jecritc(kTool, n, kCounterKey, text);
  const bool ok = n > 0;
  jclose(st);
  return ok && st == 0;
}

// Body of one child process. The result becomes its exit code, so 10 to 13 tell which of the four
// steps failed first.
int worker(int p) {
  // Short polls keep the test quick; the protocol does not depend on them.
  platform::ProcessSeams seams;
  seams.sleep = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  platform::set_process_seams(seams);
  for (int i = 0; i < kUpdates; ++i) {
    char text[40];
    std::snprintf(text, sizeof text, "process %d update %d", p, i);
    int n = 0;
    zecritc(n, 50 + p, text);
    if (n <= 0) return 10;
    n = 0;
    jecritc(kTool, n, 60 + p, text);
    if (n <= 0) return 11;
    // Each process bumps the zone counter at i = 0, 4, ... 196 and the tool counter at i = 1, 5,
    // ... 197, 50 times each, so both counters must end at 4 * 50 = 200.
    if (i % 4 == 0 && !bump_zone_counter()) return 12;
    if (i % 4 == 1 && !bump_tool_counter()) return 13;
  }
  return 0;
}

// Expects 801 records: 800 process texts and one counter. Two processes that both found no counter
// and both appended one would give 802.
void check_file(const std::string& bytes, int first_key) {
  int count = 0;
  const auto records = parse_records(bytes, count);
  ASSERT_EQ(count, static_cast<int>(records.size()));
  ASSERT_EQ(count, kProcesses * kUpdates + 1);
  std::map<std::string, int> seen;
  int counter = -1;
  for (const ParsedRecord& r : records) {
    EXPECT_EQ(r.descriptor, "001C 002C 001S ");
    EXPECT_EQ(r.status, ' ');
    const std::string text = payload_text(r.payload);
    if (r.code == std::to_string(kCounterKey)) {
      counter = std::stoi(text);
      continue;
    }
    ++seen[r.code + ":" + text];
  }
  EXPECT_EQ(counter, kProcesses * kUpdates / 4);
  // The map merges equal texts, so 800 distinct entries mean that no text was stored twice.
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kProcesses * kUpdates));
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kUpdates; ++i) {
      const std::string key = std::to_string(first_key + p) + ":process " + std::to_string(p) +
                              " update " + std::to_string(i);
      EXPECT_EQ(seen[key], 1) << key;
    }
  }
}

TEST(InformationFilesStress, ConcurrentProcessesLoseNoUpdate) {
  kvl::testing::JobDir job;
  // The zone is set before the forks, so that all children inherit the same one.
  ASSERT_EQ(setzone(job.zone().c_str()), 0);
  pid_t pids[kProcesses];
  for (int p = 0; p < kProcesses; ++p) {
    pids[p] = ::fork();
    ASSERT_GE(pids[p], 0);
    // The child must leave here: going on, it would fork further children from this loop.
    if (pids[p] == 0) platform::exit_process(worker(p));
  }
  for (int p = 0; p < kProcesses; ++p) {
    int status = 0;
    ASSERT_EQ(::waitpid(pids[p], &status, 0), pids[p]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "process " << p;
  }
  check_file(job.read("zone/zone.inf"), 50);
  check_file(job.read("zone/outil5.inf"), 60);
  // No lock file may outlive the last process.
  EXPECT_FALSE(job.exists("zone/zone.lck"));
  EXPECT_FALSE(job.exists("zone/outil5.lck"));
}

}  // namespace
}  // namespace kvl::support
