/*
 * Tests the process services directly, but shutdown, stop and pause in child processes, since most
 * of those cases end the process they run in. The hooks write short words on the console, so the
 * captured output shows which hooks ran and in what order, and the exit code shows which stop took
 * effect.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/console.h"
#include "platform/shutdown.h"
#include "platform/stop.h"
#include "testing/child.h"

namespace kvl::platform {
namespace {

TEST(Process, SeamsReplaceClockSleepAndPid) {
  std::int64_t now = 1000;
  int slept = 0;
  // The replacement sleep moves the replacement clock: 2000 ms adds 2000 / 1000 = 2, so 1000
  // becomes 1002 without a real wait. The lambdas refer to locals of this test, so the seams must
  // be reset before it returns.
  set_process_seams({.clock = [&] { return now; },
                     .sleep = [&](int ms) { slept += ms; now += ms / 1000; },
                     .pid = [] { return 4242u; },
                     .free_memory = [] { return std::uint64_t{12345}; }});
  EXPECT_EQ(wall_clock_seconds(), 1000);
  sleep_ms(2000);
  EXPECT_EQ(slept, 2000);
  EXPECT_EQ(wall_clock_seconds(), 1002);
  EXPECT_EQ(process_id(), 4242u);
  EXPECT_EQ(free_memory_bytes(), 12345u);
  reset_process_seams();
  EXPECT_NE(process_id(), 4242u);
  EXPECT_GT(wall_clock_seconds(), 1600000000);
}

TEST(Process, LocalTimeAndEnvironment) {
  ::setenv("TZ", "UTC", 1);
  // The expected date holds only in UTC; in a zone west of it, second 0 falls on 31 December 1969.
  auto t = local_time(0);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->year, 1970);
  EXPECT_EQ(t->month, 1);
  EXPECT_EQ(t->day, 1);
  EXPECT_GE(processor_count(), 1);
  ::setenv("KVL_EMPTY_TEST", "", 1);
  // Set but empty must stay distinct from unset: an empty string here, nullopt below.
  EXPECT_EQ(env_lookup("KVL_EMPTY_TEST"), std::string());
  EXPECT_FALSE(env_lookup("KVL_SURELY_UNSET_VARIABLE").has_value());
}

// Hooks record their order in a file-scope trace written to stdout.
void hook_info() { console_out("info;"); }
void hook_fb() { console_out("fb;"); }
void hook_stops_again() {
  console_out("again;");
  exit_process(7);  // a stop during the shutdown ends the process at once
}

TEST(Shutdown, RunsStagesInOrderAtNormalExit) {
  auto r = kvl::testing::run_in_child([] {
    register_shutdown(ShutdownStage::fb_units, hook_fb);
    register_shutdown(ShutdownStage::information_files, hook_info);
    register_shutdown(ShutdownStage::information_files, hook_info);  // once only
    console_out("main;");
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0);
  // The stage index decides the order, not the order of registration, so "info;" comes before
  // "fb;".
  EXPECT_EQ(r.out, "main;info;fb;");
}

TEST(Shutdown, ReturnFromMainStyleExitRunsTheSequenceOnce) {
  auto r = kvl::testing::run_in_child([]() -> int {
    register_shutdown(ShutdownStage::fb_units, hook_fb);
    std::exit(3);  // through atexit
  });
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "fb;");
}

TEST(Shutdown, StopDuringShutdownEndsAtOnce) {
  auto r = kvl::testing::run_in_child([]() -> int {
    register_shutdown(ShutdownStage::information_files, hook_stops_again);
    register_shutdown(ShutdownStage::fb_units, hook_fb);
    exit_process(2);
  });
  // The hook's exit_process(7) finds the process already ending and leaves through _Exit, so 7
  // replaces 2 and hook_fb never runs.
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.out, "again;");
}

TEST(Stop, TextOnConsoleThenCodeThroughShutdown) {
  auto r = kvl::testing::run_in_child([]() -> int {
    register_shutdown(ShutdownStage::fb_units, hook_fb);
    run_time_stop("depassement !");
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "depassement !\nfb;");
  auto coded = kvl::testing::run_in_child([]() -> int { run_time_stop("depassement optim0 !", 20); });
  EXPECT_EQ(coded.exit_code, 20);
}

struct StopCaught {
  int code;
};
// Leaves by throwing, as a stop hook must not return; otherwise exit_process would carry on with
// the real shutdown.
[[noreturn]] void throw_stop(int code) { throw StopCaught{code}; }

TEST(Stop, HookCatchesTheStopAndTheProcessGoesOn) {
  auto r = kvl::testing::run_in_child([] {
    register_shutdown(ShutdownStage::fb_units, hook_fb);
    set_stop_hook(throw_stop);
    int caught = 0;
    try {
      run_time_stop("depassement !", 20);
    } catch (const StopCaught& stop) {
      caught = stop.code;
    }
    set_stop_hook(nullptr);
    // exit_process calls the hook before it marks the process as ending, so the throw leaves that
    // flag false.
    console_out(process_ending() ? "ending;" : "running;");
    return caught;
  });
  EXPECT_EQ(r.exit_code, 20);
  // The shutdown ran only at the child's real end.
  EXPECT_EQ(r.out, "depassement !\nrunning;fb;");
}

TEST(Stop, PauseGoesOnWhenInputIsNotATerminal) {
  auto r = kvl::testing::run_in_child([] {
    run_time_pause("press return");
    console_out("after");
    return 0;
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "press return\nafter");
  // The pause returns before its read when standard input is not a terminal, so the child must not
  // hang.
  EXPECT_FALSE(r.timed_out);
}

}  // namespace
}  // namespace kvl::platform
