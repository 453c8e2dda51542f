/*
 * Checks counter parsing, zone number reading and zone numbering against real files in a job
 * directory. The first two tests are tables of inputs and expected results; the last walks one
 * counter and one zone file through a series of states, so its steps depend on their order. The
 * platform variant and the write faults are set through global calls and are put back right after
 * the call that needs them.
 */
#include "support/environment/workzone.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/variant.h"
#include "testing/job_dir.h"
#include "testing/name_table_test.h"

namespace kvl::support {
namespace {

TEST(WorkZone, CounterValueTable) {
  struct Case {
    std::string line;
    std::uint32_t value;
  } cases[] = {
      {"0000002a", 0x2a},
      {"0000002A", 0x2a},  // either case
      {"  0x1F rest", 0x1f},
      {"0x", 0},
      {"zz", 0},
      {"", 0},
      {"ffffffff", 0xffffffffu},
      {"123456789", 0xffffffffu},  // more digits than fit: the largest number
  };
  // Streaming the input line tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(read_counter_value(c.line), c.value) << c.line;
}

TEST(WorkZone, ZoneNumberIsTheFirstLineAsAPlainName) {
  struct Case {
    std::string bytes;
    std::string zone;  // "" when the read fails
    std::string failure;
  } cases[] = {
      {"abc  \r\nsecond\n", "abc", ""},
      {"0000002b\n", "0000002b", ""},
      {std::string("ab\0cd\n", 6), "ab", ""},  // cut at a NUL
      {std::string(100, 'z'), std::string(79, 'z'), ""},  // the first 79 characters
      {"", "", "Error reading file 'PATH'\n"},
      {" \t\n", "", "Invalid work zone number in 'PATH': it must be a plain name\n"},
      {"..\n", "", "Invalid work zone number in 'PATH': it must be a plain name\n"},
      {"a\\b\n", "", "Invalid work zone number in 'PATH': it must be a plain name\n"},
      {"$X\n", "", "Invalid work zone number in 'PATH': it must be a plain name\n"},
  };
  testing::JobDir job;
  const std::string path = job.path("zone/workzone.num");
  for (const Case& c : cases) {
    // Each row rewrites the same file and starts with a fresh failure string, so no row sees the
    // result of an earlier one.
    job.write("zone/workzone.num", c.bytes);
    std::string failure;
    const std::optional<std::string> zone = read_zone_number(path, failure);
    // An empty expected zone stands for nullopt, since an empty name is itself refused; the
    // failure text then tells an empty file from a bad name.
    EXPECT_EQ(zone.value_or(""), c.zone) << c.bytes;
    std::string want = c.failure;
    // The table is built before the real path is known, so PATH marks where it belongs in the
    // message.
    if (const auto at = want.find("PATH"); at != std::string::npos) want.replace(at, 4, path);
    EXPECT_EQ(failure, want) << c.bytes;
  }
  std::string failure;
  EXPECT_FALSE(read_zone_number(job.path("none"), failure));
  EXPECT_EQ(failure, "Error opening file '" + job.path("none") + "' for read access\n");
  // The same missing file is reported in other words under a variant that is not standard.
  platform::set_variant(platform::Variant::bandsweep);
  EXPECT_FALSE(read_zone_number(job.path("none"), failure));
  // The variant is restored before the message is compared, as the text was already built by the
  // call above.
  platform::set_variant(platform::Variant::standard);
  EXPECT_EQ(failure, "Error reading '" + job.path("none") + "' file\n");
}

TEST(WorkZone, NumberingAdvancesTheCounterInPlace) {
  testing::JobDir job;
  // Names as the expansion gives them, with backslashes.
  const std::string counter = backslashed(job.path("conf/workzone.num"));
  const std::string zone_file = backslashed(job.path("zone/workzone.num"));
  // The upper-case digits and line feed fill exactly the 9 bytes that are overwritten: 2A plus 1
  // comes back as lower-case 2b, and the second line must survive.
  job.write("conf/workzone.num", "0000002A\nkept line\n");
  std::string failure;
  EXPECT_EQ(number_zone(counter, zone_file, failure).value_or(""), "0000002b");
  EXPECT_EQ(job.read("conf/workzone.num"), "0000002b\nkept line\n");
  EXPECT_EQ(job.read("zone/workzone.num"), "0000002b\n");
  // Numbered meanwhile: the zone's own number, the counter untouched.
  EXPECT_EQ(number_zone(counter, zone_file, failure).value_or(""), "0000002b");
  EXPECT_EQ(job.read("conf/workzone.num"), "0000002b\nkept line\n");

  // A short counter grows to its 9 bytes.
  job.write("conf/workzone.num", "7");
  // While the zone file exists, number_zone returns its content and never opens the counter, so it
  // has to go before each new numbering.
  platform::remove_file(zone_file);
  EXPECT_EQ(number_zone(counter, zone_file, failure).value_or(""), "00000008");
  EXPECT_EQ(job.read("conf/workzone.num"), "00000008\n");
  platform::remove_file(zone_file);

  // Write faults: the counter's rest stays, no zone file is left as numbered.
  job.write("conf/workzone.num", "00000010\nrest\n");
  // The suffix limits the fault to the counter file. It uses a backslash because the paths passed
  // to number_zone do.
  platform::set_write_faults({.byte_budget = 0, .fail_flush = false, .name_suffix = "conf\\workzone.num"});
  EXPECT_FALSE(number_zone(counter, zone_file, failure));
  platform::clear_write_faults();
  EXPECT_EQ(failure, "Error writing '" + counter + "' file\n");
  EXPECT_EQ(job.read("conf/workzone.num"), "00000010\nrest\n");
  EXPECT_FALSE(job.exists("zone/workzone.num"));
  // Now the counter can be written and only the zone file fails, which reaches the last error
  // branch of number_zone.
  platform::set_write_faults({.byte_budget = 0, .fail_flush = false, .name_suffix = "zone\\workzone.num"});
  EXPECT_FALSE(number_zone(counter, zone_file, failure));
  platform::clear_write_faults();
  EXPECT_EQ(failure, "Error creating '" + zone_file + "' file\n");

  platform::remove_file(counter);
  // A zone name not used so far makes sure that the existence test fails and the call goes on to
  // the removed counter.
  EXPECT_FALSE(number_zone(counter, backslashed(job.path("zone/other.num")), failure));
  EXPECT_EQ(failure, "Error reading '" + counter + "' file\n");
}

}  // namespace
}  // namespace kvl::support
