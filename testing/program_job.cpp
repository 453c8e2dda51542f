/*
 * Lays out a job directory, fills its text and parameter files, and starts programs on it with an
 * environment that points into the same tree. The constructor makes the directories and an empty
 * catalogue first, so a test only replaces what it needs before run(). The free functions convert
 * between values and file bytes without touching a job.
 */
#include "testing/program_job.h"

#include <cstdio>
#include <cstring>

namespace kvl::testing {

ProgramJob::ProgramJob() {
  mkdir("tmp/run");
  mkdir("conf/cfg");
  write("home/config/environ.cfg", "");
  catalogue({});
}

void ProgramJob::catalogue(const std::map<int, std::string>& texts) const {
  std::string bytes;
  // Line position is the text number, so gaps must be written as blank lines: texts 26, 27 and 29
  // give 29 lines with 28 blank. Keys below 1 are ignored.
  const int last = texts.empty() ? 0 : texts.rbegin()->first;
  for (int n = 1; n <= last; ++n) {
    const auto it = texts.find(n);
    bytes += (it == texts.end() ? std::string() : it->second) + "\r\n";
  }
  write("home/txt/textg.en", bytes);
}

std::string tool_parameter_file(const std::map<int, float>& values) {
  std::string bytes;
  // All 140 lines are written whatever the map holds; keys outside 1 to 140 are dropped.
  for (int i = 1; i <= 140; ++i) {
    const auto it = values.find(i);
    char line[64];
    std::snprintf(line, sizeof line, "%14.5f   : %3d\r\n", it == values.end() ? 0.0 : static_cast<double>(it->second),
                  i);
    bytes += line;
  }
  return bytes;
}

void ProgramJob::tool_parameters(const std::map<int, float>& values) const {
  put_tmp("outil.par", tool_parameter_file(values));
}

EnvList ProgramJob::program_env() const {
  EnvList e = env();
  e.emplace_back("KVLTMPDIR", path("tmp/run"));
  e.emplace_back("TXTPATH", path("home/txt"));
  e.emplace_back("CFGPATH", path("conf/cfg"));
  e.emplace_back("ENVPATH", path("conf"));
  e.emplace_back("KVLLANG", "en");
  e.emplace_back("KVLUNITS", "mm");
  e.emplace_back("TZ", "UTC");
  return e;
}

ChildResult ProgramJob::run(std::string_view program, int timeout_seconds) const {
  ChildOptions options;
  options.env = program_env();
  options.unset = {"KVLNULL", "KVLDATA"};
  options.timeout_seconds = timeout_seconds;
  return run_program({program_path(program)}, options);
}

std::string direct_file(const std::vector<Record>& records, int record_length) {
  std::string bytes;
  for (const Record& r : records) {
    std::string rec(static_cast<std::size_t>(record_length), '\0');
    // Words that don't fit whole are cut off: a length of 10 takes two words and leaves two zero
    // bytes.
    for (std::size_t i = 0; i < r.size() && (i + 1) * 4 <= rec.size(); ++i) std::memcpy(&rec[i * 4], &r[i].bits, 4);
    bytes += rec;
  }
  return bytes;
}

std::vector<std::vector<std::uint32_t>> direct_words(std::string_view bytes, int record_length) {
  std::vector<std::vector<std::uint32_t>> out;
  const std::size_t len = static_cast<std::size_t>(record_length);
  // A trailing partial record is dropped. record_length must be positive, since it is what
  // advances the loop.
  for (std::size_t at = 0; at + len <= bytes.size(); at += len) {
    std::vector<std::uint32_t> words(len / 4);
    std::memcpy(words.data(), bytes.data() + at, len / 4 * 4);
    out.push_back(words);
  }
  return out;
}

}  // namespace kvl::testing
