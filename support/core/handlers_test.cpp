/*
 * Checks the two switches, the stream and text the default routines write, and the end of the
 * process after a fatal report. Reports that return are made in the test's own process and read
 * back from a ConsoleCapture. The default fatal routine ends the process, so it runs in a child,
 * judged by exit code and output.
 */
#include "support/core/handlers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/shutdown.h"
#include "testing/capture.h"
#include "testing/child.h"

namespace kvl::support {
namespace {

// Restores both switches after each test.
class HandlersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The switches are process-wide, and the stream table leaves both at 1, which later tests
    // would otherwise inherit.
    set_quiet(0);
    set_trace(0);
  }
};

TEST_F(HandlersTest, SwitchesStoreOneAndReturnThePreviousValue) {
  EXPECT_EQ(set_trace(5), 0);
  // Gives 1, not the 5 passed before, because any non-zero value is stored as 1; the -3 below is
  // treated alike.
  EXPECT_EQ(set_trace(0), 1);
  EXPECT_EQ(set_trace(0), 0);
  EXPECT_EQ(set_quiet(-3), 0);
  EXPECT_EQ(set_quiet(1), 1);
  EXPECT_EQ(set_quiet(0), 1);
}

TEST_F(HandlersTest, DefaultRoutinesChooseTheStreamBySwitches) {
  // Each switch pair is tried with both routines; the error row with both switches at 1 shows that
  // trace wins over quiet.
  struct Case {
    int trace, quiet;
    MessageHandler handler;
    const char* out;
    const char* err;
  } cases[] = {
      {0, 0, default_error_handler, "", "text\n"},
      {0, 1, default_error_handler, "", ""},
      {1, 0, default_error_handler, "text\n", ""},
      {1, 1, default_error_handler, "text\n", ""},
      {0, 0, default_trace_handler, "", ""},
      {0, 1, default_trace_handler, "", ""},
      {1, 0, default_trace_handler, "text\n", ""},
      {1, 1, default_trace_handler, "text\n", ""},
  };
  for (const auto& c : cases) {
    set_trace(c.trace);
    set_quiet(c.quiet);
    kvl::testing::ConsoleCapture console;
    c.handler("text");
    EXPECT_EQ(console.out_text, c.out) << "trace " << c.trace << " quiet " << c.quiet;
    EXPECT_EQ(console.err_text, c.err) << "trace " << c.trace << " quiet " << c.quiet;
  }
}

TEST_F(HandlersTest, TextIsDataAndGetsOneMoreLineFeed) {
  kvl::testing::ConsoleCapture console;
  default_error_handler("100% %s %d\n");
  EXPECT_EQ(console.err_text, "100% %s %d\n\n");
  // Texts of any length, on either side of the routine's own line room.
  for (const std::size_t n : {std::size_t{0}, std::size_t{1023}, std::size_t{1024}, std::size_t{5000}}) {
    console.err_text.clear();
    // 1023 characters and the line feed just fill the 1024-byte buffer; 1024 characters take the
    // branch with two writes.
    const std::string text(n, 'x');
    default_error_handler(text.c_str());
    EXPECT_EQ(console.err_text, text + "\n") << n;
  }
  console.err_text.clear();
  default_error_handler(nullptr);
  EXPECT_EQ(console.err_text, "\n");
}

void shutdown_marker() { platform::console_out("[shutdown]"); }

TEST_F(HandlersTest, FatalIsShownEvenWhenQuietAndEndsWithMinusOne) {
  struct Case {
    int trace, quiet;
    const char* out;
    const char* err;
  } cases[] = {
      {0, 0, "before\n[shutdown]", "fatal text\n"},
      {0, 1, "before\n[shutdown]", "fatal text\n"},
      {1, 1, "before\nfatal text\n[shutdown]", ""},
  };
  for (const auto& c : cases) {
    auto r = kvl::testing::run_in_child([&] {
      platform::register_shutdown(platform::ShutdownStage::information_files, shutdown_marker);
      set_trace(c.trace);
      set_quiet(c.quiet);
      platform::console_out("before\n");  // buffered: must be flushed at the end
      fatal_handler("fatal text");
      return 0;  // never reached
    });
    // The -1 given to exit_process arrives as 255, since the exit status keeps only the low eight
    // bits.
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// Run as a shutdown hook, this enters the fatal handler while the first report's exit is still
// under way.
void fatal_again() { fatal_handler("second fatal"); }

TEST_F(HandlersTest, SecondFatalDuringShutdownEndsAtOnce) {
  auto r = kvl::testing::run_in_child([] {
    platform::register_shutdown(platform::ShutdownStage::information_files, fatal_again);
    fatal_handler("first fatal");
    return 0;
  });
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.err, "first fatal\nsecond fatal\n");
}

TEST_F(HandlersTest, ReplacedSlotsReceiveEveryMessage) {
  // The capture takes over the slots, and its fatal handler throws, so the test can go on after a
  // fatal message.
  kvl::testing::MessageCapture capture;
  error_handler("e");
  trace_handler("t");
  EXPECT_THROW(fatal_handler("f"), kvl::testing::FatalCalled);
  EXPECT_EQ(capture.errors, std::vector<std::string>{"e"});
  EXPECT_EQ(capture.traces, std::vector<std::string>{"t"});
  EXPECT_EQ(capture.fatals, std::vector<std::string>{"f"});
}

}  // namespace
}  // namespace kvl::support
