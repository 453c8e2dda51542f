#include "support/environment/environ.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/variant.h"
#include "support/core/handlers.h"
#include "support/environment/expand.h"
#include "support/environment/messages.h"
#include "testing/name_table_test.h"
#include "testing/child.h"
#include "testing/job_dir.h"

namespace kvl::support {
namespace {

// Variables that would change the outcome when the test run has them set.
const std::vector<std::string> kCleared = {"KVLTMPDIR", "ENVPATH", "CFGPATH", "KVLNULL", "TMP", "X", "WINDOWS",
                                           "ORDER", "PC", "FOO", "COUNT"};

void say(const std::string& key, const char* value) {
  platform::console_out(key + "=" + (value == nullptr ? "<none>" : value) + "\n");
}

// The job's variables with `extra` added and the `unset` ones left out.
testing::ChildOptions child_options(const testing::JobDir& job, const testing::EnvList& extra = {},
                                    const std::vector<std::string>& unset = {}) {
  testing::ChildOptions options;
  for (auto& e : job.env())
    if (std::find(unset.begin(), unset.end(), e.first) == unset.end()) options.env.push_back(e);
  for (auto& e : extra) options.env.push_back(e);
  options.unset = kCleared;
  for (auto& u : unset) options.unset.push_back(u);
  return options;
}

// getvar of the name in a fresh child stops through the default fatal
// routine: exit status 255 and exactly `err` on standard error.
void expect_fatal(const std::string& what, const char* name, const testing::ChildOptions& options,
                  const std::string& err) {
  const testing::ChildResult r = testing::run_in_child(
      [name] {
        getvar(name);
        return 0;
      },
      options);
  EXPECT_EQ(r.exit_code, 255) << what;
  EXPECT_EQ(r.err, err) << what;
}

std::string origin_of_var(const char* name) {
  const char* v = getvar(name);
  char out[512];
  getvar_origin(out, sizeof out, name, v);
  return out;
}

// Makes the counter's lock look held by another live process (the test's
// own parent) that numbers the zone with `zone_text` and then lets go, at
// the first moment this process waits for it.
void numbered_while_waiting(const testing::JobDir& job, const std::string& zone_text) {
  job.write("conf/workzone.lck", std::to_string(getppid()) + std::string(1, '\0'));
  platform::ProcessSeams seams;
  seams.sleep = [&job, zone_text](int) {
    if (!job.exists("conf/workzone.lck")) return;
    job.write("zone/workzone.num", zone_text);
    std::remove(job.path("conf/workzone.lck").c_str());
  };
  platform::set_process_seams(seams);
}

class Environment : public ::testing::Test {
 protected:
  // Runs the body in a fresh child with the job's variables and `extra`.
  testing::ChildResult run(const std::function<void()>& body, testing::EnvList extra = {},
                           std::vector<std::string> unset = {}) {
    const testing::ChildOptions options = child_options(job_, extra, unset);
    return testing::run_in_child(
        [&] {
          body();
          return 0;
        },
        options);
  }
  void install(const std::string& text) { job_.write("home/config/environ.cfg", text); }
  std::string tmp_of(const std::string& zone) const { return backslashed(job_.tmp()) + "\\" + zone; }

  testing::JobDir job_;
};

TEST_F(Environment, TmpFromKvlTmpDirIsTakenAsIs) {
  const std::string dir = job_.path("nowhere/$X");
  const testing::ChildResult r = run(
      [] {
        say("TMP", getvar("TMP"));
        platform::console_out(origin_of_var("TMP") + "\n");
      },
      {{"KVLTMPDIR", dir}});
  EXPECT_EQ(r.out, "TMP=" + dir + "\nfrom environment variable KVLTMPDIR\n");
  EXPECT_FALSE(job_.exists("nowhere"));
  EXPECT_FALSE(job_.exists("zone/workzone.num"));
}

TEST_F(Environment, TmpFromTheZoneNumberFile) {
  job_.write("zone/workzone.num", "abc  \r\nsecond line\n");
  const testing::ChildResult r = run(
      [] {
        say("TMP", getvar("TMP"));
        say("again", getvar("TMP"));
        platform::console_out(origin_of_var("TMP") + "\n");
      },
      {{"TMP", "/ignored"}});
  EXPECT_EQ(r.out, "TMP=" + tmp_of("abc") + "\nagain=" + tmp_of("abc") + "\nset by program\n");
  EXPECT_TRUE(job_.exists("tmp/abc"));
  EXPECT_EQ(r.err, "");
}

// The zone number file's path is expanded once: a '$' that the job's path
// holds (written $$ in KVLZONE) is not taken for a reference afterwards.
TEST_F(Environment, ZoneNumberFileUnderAPathWithADollar) {
  job_.write("a$b/workzone.num", "abc\n");
  const testing::ChildResult r = run([] { say("TMP", getvar("TMP")); }, {{"KVLZONE", job_.path("a$$b")}});
  EXPECT_EQ(r.out, "TMP=" + tmp_of("abc") + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(job_.read("a$b/workzone.num"), "abc\n");
}

TEST_F(Environment, TmpThatCannotBeFormedIsNoneAndNotCached) {
  job_.write("zone/workzone.num", "abc\n");
  const std::string second = job_.path("t2");
  const testing::ChildResult r = run(
      [&] {
        say("TMP", getvar("TMP"));
        setenv("KVLTMP", second.c_str(), 1);
        say("TMP", getvar("TMP"));
      },
      {{"KVLTMP", "/" + std::string(380, 't')}});
  EXPECT_EQ(r.out, "TMP=<none>\nTMP=" + backslashed(second) + "\\abc\n");
  EXPECT_TRUE(job_.exists("t2/abc"));
  EXPECT_EQ(r.err, "Temporary directory name too long: '$KVLTMP/abc'\n");
}

TEST_F(Environment, NewZoneNumberFromTheCounter) {
  struct Case {
    std::string counter;
    std::string zone;
    std::string counter_after;
  } cases[] = {
      {"0000002a\nkept\n", "0000002b", "0000002b\nkept\n"},
      {"zz\n", "00000001", "00000001\n"},
      {"ffffffff\n", "00000000", "00000000\n"},
      {"  0x1f", "00000020", "00000020\n"},
      {"0000002A\n", "0000002b", "0000002b\n"},  // either case of the digits
      {"FFFFFFFE", "ffffffff", "ffffffff\n"},
  };
  for (const Case& c : cases) {
    testing::JobDir job;
    job.write("conf/workzone.num", c.counter);
    testing::ChildOptions options;
    options.env = job.env();
    options.unset = kCleared;
    const testing::ChildResult r = testing::run_in_child(
        [] {
          say("TMP", getvar("TMP"));
          return 0;
        },
        options);
    EXPECT_EQ(r.out, "TMP=" + backslashed(job.tmp()) + "\\" + c.zone + "\n") << c.counter;
    EXPECT_EQ(job.read("zone/workzone.num"), c.zone + "\n");
    EXPECT_EQ(job.read("conf/workzone.num"), c.counter_after);
    EXPECT_TRUE(job.exists("tmp/" + c.zone));
    EXPECT_FALSE(job.exists("conf/workzone.lck"));
  }
}

TEST_F(Environment, ConcurrentNewZonesGetDistinctNumbers) {
  job_.write("conf/workzone.num", "00000000\n");
  constexpr int kZones = 8;
  for (int i = 0; i < kZones; ++i) job_.mkdir("zone" + std::to_string(i));
  const std::string root = job_.root();
  const testing::ChildResult r = run([&] {
    const int failed = testing::run_side_by_side(kZones, [&](int i) {
      setenv("KVLZONE", (root + "/zone" + std::to_string(i)).c_str(), 1);
      return getvar("TMP") != nullptr;
    });
    platform::console_out("failed " + std::to_string(failed) + "\n");
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "failed 0\n") << r.err;
  std::set<std::string> numbers;
  for (int i = 0; i < kZones; ++i) numbers.insert(job_.read("zone" + std::to_string(i) + "/workzone.num"));
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kZones));
  EXPECT_EQ(job_.read("conf/workzone.num"), "00000008\n");
}

// Programs started side by side in one zone whose temporary directory is
// missing: each one creates it or finds it made by another, none stops.
TEST_F(Environment, SideBySideStartsInOneZoneAllGetTmp) {
  job_.write("zone/workzone.num", "abc\n");
  constexpr int kPrograms = 8;
  constexpr int kRounds = 10;
  const std::string root = job_.root();
  const testing::ChildResult r = run([&] {
    int failed = 0;
    for (int round = 0; round < kRounds; ++round) {
      const std::string base = root + "/t" + std::to_string(round) + "/a/b";
      failed += testing::run_side_by_side(kPrograms, [&](int) {
        setenv("KVLTMP", base.c_str(), 1);
        return getvar("TMP") != nullptr;
      });
    }
    platform::console_out("failed " + std::to_string(failed) + "\n");
  });
  EXPECT_EQ(r.out, "failed 0\n") << r.err;
  EXPECT_EQ(r.err, "");
  for (int round = 0; round < kRounds; ++round) EXPECT_TRUE(job_.exists("t" + std::to_string(round) + "/a/b/abc"));
}

TEST_F(Environment, FatalSetUpFailures) {
  struct Case {
    std::string name;
    std::function<void(testing::JobDir&)> prepare;
    testing::EnvList extra;
    std::vector<std::string> unset;
    std::function<std::string(testing::JobDir&)> err;
  } cases[] = {
      {"counter missing", [](testing::JobDir&) {}, {}, {},
       [](testing::JobDir& j) { return "Error reading '" + backslashed(j.conf()) + "\\workzone.num' file\n\n"; }},
      {"zone undefined", [](testing::JobDir& j) { j.write("home/config/environ.cfg", "[path]\nENV =\n"); }, {},
       {"KVLZONE"},
       [](testing::JobDir&) { return std::string("Undefined variable : '$KVLZONE'\nKVLZONE is not defined\n\n"); }},
      {"zone number is a path", [](testing::JobDir& j) { j.write("zone/workzone.num", "..\\..\\x\n"); }, {}, {},
       [](testing::JobDir& j) {
         return "Invalid work zone number in '" + backslashed(j.zone()) + "\\workzone.num': it must be a plain name\n\n";
       }},
      {"zone number empty line", [](testing::JobDir& j) { j.write("zone/workzone.num", "  \n"); }, {}, {},
       [](testing::JobDir& j) {
         return "Invalid work zone number in '" + backslashed(j.zone()) + "\\workzone.num': it must be a plain name\n\n";
       }},
      {"zone number file empty", [](testing::JobDir& j) { j.write("zone/workzone.num", ""); }, {}, {},
       [](testing::JobDir& j) { return "Error reading file '" + backslashed(j.zone()) + "\\workzone.num'\n\n"; }},
      {"zone path too long", [](testing::JobDir&) {}, {{"KVLZONE", "/" + std::string(120, 'z')}}, {},
       [](testing::JobDir&) {
         return "Work zone number file name too long: '\\" + std::string(120, 'z') + "\\workzone.num'\n\n";
       }},
      {"tmp cannot be created",
       [](testing::JobDir& j) {
         j.write("zone/workzone.num", "abc\n");
         j.write("blocker", "file");
       },
       {}, {},
       [](testing::JobDir& j) {
         return "Could not create temporary directory '" + backslashed(j.root()) + "\\blocker\\abc'\n";
       }},
  };
  for (Case& c : cases) {
    testing::JobDir job;
    c.prepare(job);
    if (c.name == "tmp cannot be created") c.extra.push_back({"KVLTMP", job.path("blocker")});
    expect_fatal(c.name, "TMP", child_options(job, c.extra, c.unset), c.err(job));
  }
}

// Every fatal stop while the counter's lock is held removes the lock file
// first: the next program that numbers a zone must not wait for a dead
// process.
TEST_F(Environment, CounterLockIsReleasedOnEveryFatalStop) {
  struct Case {
    std::string name;
    std::string counter;  // "" for none
    std::function<void(const testing::JobDir&)> in_child;
    std::function<std::string(const testing::JobDir&)> err;
  } cases[] = {
      {"counter missing", "", [](const testing::JobDir&) {},
       [](const testing::JobDir& j) { return "Error reading '" + backslashed(j.conf()) + "\\workzone.num' file\n\n"; }},
      {"counter empty", "", [](const testing::JobDir& j) { j.write("conf/workzone.num", ""); },
       [](const testing::JobDir& j) { return "Error reading '" + backslashed(j.conf()) + "\\workzone.num' file\n\n"; }},
      {"counter not writable", "0000002a\n",
       [](const testing::JobDir&) {
         platform::set_write_faults({.byte_budget = 0, .fail_flush = false, .name_suffix = "conf\\workzone.num"});
       },
       [](const testing::JobDir& j) { return "Error writing '" + backslashed(j.conf()) + "\\workzone.num' file\n\n"; }},
      {"zone file not writable", "0000002a\n",
       [](const testing::JobDir&) {
         platform::set_write_faults({.byte_budget = 0, .fail_flush = false, .name_suffix = "zone\\workzone.num"});
       },
       [](const testing::JobDir& j) { return "Error creating '" + backslashed(j.zone()) + "\\workzone.num' file\n\n"; }},
      // Another program numbers the zone while this one waits for the lock,
      // and its number is no plain name / its file holds no line.
      {"invalid number found under the lock", "0000002a\n",
       [](const testing::JobDir& j) { numbered_while_waiting(j, "..\\x\n"); },
       [](const testing::JobDir& j) {
         return "Invalid work zone number in '" + backslashed(j.zone()) + "\\workzone.num': it must be a plain name\n\n";
       }},
      {"empty zone file found under the lock", "0000002a\n",
       [](const testing::JobDir& j) { numbered_while_waiting(j, ""); },
       [](const testing::JobDir& j) { return "Error reading file '" + backslashed(j.zone()) + "\\workzone.num'\n\n"; }},
  };
  for (Case& c : cases) {
    testing::JobDir job;
    if (!c.counter.empty()) job.write("conf/workzone.num", c.counter);
    const testing::ChildResult r = testing::run_in_child(
        [&] {
          c.in_child(job);
          getvar("TMP");
          return 0;
        },
        child_options(job));
    EXPECT_EQ(r.exit_code, 255) << c.name;
    EXPECT_EQ(r.err, c.err(job)) << c.name;
    EXPECT_FALSE(job.exists("conf/workzone.lck")) << c.name;
  }
}

TEST_F(Environment, OlderLibraryReportsUnreadableZoneFileAsReadError) {
  job_.write("zone/workzone.num", "");
  testing::ChildOptions options;
  options.env = job_.env();
  options.unset = kCleared;
  const testing::ChildResult r = testing::run_in_child(
      [] {
        platform::set_variant(platform::Variant::contchain);
        getvar("TMP");
        return 0;
      },
      options);
  EXPECT_EQ(r.err, "Error reading '" + backslashed(job_.zone()) + "\\workzone.num' file\n\n");
}

TEST_F(Environment, LoadOrderAndPrecedence) {
  install("[var]\nORDER = i\nWINDOWS = 0\nFOO = 1\n/if FOO\nFROM_IF = yes\n/endif\n[path]\nENV = $KVLHOME/a;"
          "$KVLHOME/b, $KVLHOME/c/\n");
  job_.write("home/a/environ.cfg", "[var]\nORDER = a;+\nX = from a\n");
  job_.write("home/b/environ.cfg", "[var]\nORDER = b;+\n");
  job_.write("home/c/environ.cfg", "[var]\nORDER = c;+\nX = from c\nWINDOWS = 2\n");
  const std::string home = backslashed(job_.home());
  const testing::ChildResult r = run([] {
    say("ORDER", getvar("ORDER"));
    say("X", getvar("X"));
    say("WINDOWS", getvar("WINDOWS"));
    say("PC", getvar("PC"));
    say("FROM_IF", getvar("FROM_IF"));
    say("HOME", getvar("KVLHOME") != nullptr ? "set" : nullptr);
    platform::console_out(origin_of_var("X") + "\n");
    platform::console_out(origin_of_var("PC") + "\n");
    platform::console_out(origin_of_var("KVLHOME") + "\n");
    const char* env = getpath("ENV");
    char out[512];
    getpath_origin(out, sizeof out, "ENV", env);
    platform::console_out(std::string(out) + "\n");
  });
  EXPECT_EQ(r.out, "ORDER=a;b;c;i\nX=from a\nWINDOWS=2\nPC=1\nFROM_IF=<none>\nHOME=set\n"
                   "from '" + home + "\\a\\environ.cfg' line 3\nset by program\nfrom environment\n"
                   "from '" + job_.home() + "\\config\\environ.cfg' line 9\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Environment, ProcessVariablesWinAndPathVariables) {
  install("[var]\nX = file\n[path]\nENV = \nCFG = c1\n");
  const testing::ChildResult r = run(
      [] {
        say("X", getvar("X"));
        say("CFG", getpath("CFG"));
        char out[128];
        getpath_origin(out, sizeof out, "CFG", getpath("CFG"));
        platform::console_out(std::string(out) + "\n");
        say("none", getvar("NOT_ANYWHERE"));
        say("nopath", getpath("NOT_ANYWHERE"));
      },
      {{"X", "process"}, {"CFGPATH", "p1;p2"}});
  EXPECT_EQ(r.out, "X=process\nCFG=p1;p2\nfrom environment 'CFGPATH'\nnone=<none>\nnopath=<none>\n");
}

TEST_F(Environment, InstallationFileOnlyOnceAndWithoutVarSection) {
  install("[path]\nENV = $KVLHOME/config\n[other]\nCOUNT = i;+\n");
  const testing::ChildResult r = run([] {
    say("WINDOWS", getvar("WINDOWS"));
    MessageDb* db = environment_database();
    say("COUNT", message_get(db, section_index(db, "other"), "COUNT"));
  });
  EXPECT_EQ(r.out, "WINDOWS=<none>\nCOUNT=i;$(KVLNULL)\n");
}

TEST_F(Environment, LoadFailuresAreFatal) {
  struct Case {
    std::string name;
    std::string install;  // "" for none
    std::vector<std::string> unset;
    std::function<std::string(testing::JobDir&)> err;
  } cases[] = {
      {"no ENV list", "[var]\nA = 1\n", {},
       [](testing::JobDir&) { return std::string("Undefined path : '?ENV'\nError loading 'environ.cfg' files\n\n"); }},
      {"no installation file", "", {},
       [](testing::JobDir& j) { return "Error loading '" + j.home() + "\\config\\environ.cfg'\n\n"; }},
      {"no KVLHOME", "[var]\n", {"KVLHOME"},
       [](testing::JobDir&) { return std::string("The environment variable 'KVLHOME' is not defined\n\n"); }},
  };
  for (Case& c : cases) {
    testing::JobDir job;
    if (!c.install.empty()) job.write("home/config/environ.cfg", c.install);
    expect_fatal(c.name, "ANY", child_options(job, {}, c.unset), c.err(job));
  }
}

TEST_F(Environment, TracesOfTheLoadAndExpansionThroughTheEnvironment) {
  install("[var]\nA = $KVLZONE/sub\n[path]\nENV =\n");
  const std::string zone = backslashed(job_.zone());
  const testing::ChildResult r = run([] {
    set_trace(1);
    char text[200] = "$A//f";
    const int st = expfic_c(text, sizeof text);
    platform::console_out(std::string(text) + " " + std::to_string(st) + "\n");
  });
  const std::string install_path = job_.home() + "\\config\\environ.cfg";
  EXPECT_EQ(r.out, "LOADING ENVIRONMENT FILES ....\n"
                   "LOADING ENVIRONMENT FILES ....done.\n"
                   "  - A = '$KVLZONE/sub' from '" + install_path + "' line 2\n"
                   "  - KVLZONE = '" + job_.zone() + "' from environment\n" +
                   zone + "\\sub\\f 0\n");
}

TEST_F(Environment, FileNameAndExtraDatabases) {
  install("[var]\n[path]\nENV =\n");
  job_.write("d1/names.cfg", "[Korvel files names]\nzone = z1\nkeep = 1\n");
  job_.write("d2/names.cfg", "[Korvel files names]\nzone = z2\n");
  job_.write("x/extra.cfg", "[e]\nfirst\nk = v\n");
  const std::string d1 = job_.path("d1"), d2 = job_.path("d2"), x = job_.path("x");
  const testing::ChildResult r = run([&] {
    say("before", getfilename("Korvel files names", "zone"));
    platform::console_out(std::to_string(load_file_names("names.cfg", (d1 + ";" + d2).c_str())) + "\n");
    say("zone", getfilename("Korvel files names", "zone"));
    say("keep", getfilename("Korvel files names", "keep"));
    platform::console_out(std::to_string(load_file_names("", "anything")) + "\n");
    platform::console_out(std::to_string(load_extra("extra.cfg", x.c_str())) + "\n");
    say("k", getextra("e", "k"));
    say("entry0", getextra_entry("e", 0));
    say("entry5", getextra_entry("e", 5));
    platform::console_out(std::to_string(load_extra("missing.cfg", x.c_str())) + "\n");
    platform::console_out(std::to_string(load_extra(std::string(380, 'f').c_str(), x.c_str())) + "\n");
    free_extra();
    say("freed", getextra("e", "k"));
  });
  EXPECT_EQ(r.out, "before=<none>\n0\nzone=z1\nkeep=1\n0\n0\nk=v\nentry0=first\nentry5=<none>\n-1\n-1\nfreed=<none>\n");
}

TEST_F(Environment, FreeEnvironmentLoadsAgain) {
  install("[var]\nA = 1\n[path]\nENV =\n");
  const testing::ChildResult r = run([&] {
    say("A", getvar("A"));
    free_environment();
    job_.write("home/config/environ.cfg", "[var]\nA = 2\n[path]\nENV =\n");
    say("A", getvar("A"));
  });
  EXPECT_EQ(r.out, "A=1\nA=2\n");
}

}  // namespace
}  // namespace kvl::support
