// A job directory on which the real programs run, as the host prepares it:
// $TMP is the tree's tmp/run directory (KVLTMPDIR), the installation home
// holds an empty config/environ.cfg, the general catalogue is
// home/txt/textg.en (?TXT, KVLLANG=en) and the option files ?CFG/<name>
// live in conf/cfg (?ENV names conf, which holds no environ.cfg), the
// job's unit is millimetres. Files are put and read by their name in $TMP.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "testing/child.h"
#include "testing/framed_file.h"
#include "testing/job_dir.h"

namespace kvl::testing {

class ProgramJob : public JobDir {
 public:
  ProgramJob();

  std::string tmp_rel(std::string_view name) const { return "tmp/run/" + std::string(name); }
  void put_tmp(std::string_view name, std::string_view bytes) const { write(tmp_rel(name), bytes); }
  void put_tmp_records(std::string_view name, const std::vector<Record>& records) const {
    put_tmp(name, framed_file(records));
  }
  std::string get_tmp(std::string_view name) const { return read(tmp_rel(name)); }
  bool has_tmp(std::string_view name) const { return exists(tmp_rel(name)); }
  // The names in $TMP, sorted.
  std::vector<std::string> tmp_files() const { return list("tmp/run"); }

  // The general catalogue: line n holds text n (other lines blank).
  void catalogue(const std::map<int, std::string>& texts) const;
  // ?CFG/<name>.
  void put_cfg(std::string_view name, std::string_view bytes) const { write("conf/cfg/" + std::string(name), bytes); }
  // $TMP/outil.par with the values given (parameter number -> value), the
  // others 0, each line in columns 1-14 as the tool parameter file has it.
  void tool_parameters(const std::map<int, float>& values) const;

  EnvList program_env() const;
  // Runs programs/<name>/<name> of this build on the job.
  ChildResult run(std::string_view program, int timeout_seconds = 120) const;
};

// A stop of a program run: exit code 1, the text on the console as errmsg
// shows it (a leading blank), the text as the last line of the error
// report, the error marker left behind.
inline void expect_program_stop(const ProgramJob& job, const ChildResult& r, std::string_view text) {
  const std::string line = " " + std::string(text) + "\n";
  EXPECT_EQ(r.exit_code, 1) << text << "\n" << r.out << r.err;
  EXPECT_NE(r.out.find(line), std::string::npos) << "console: " << r.out;
  EXPECT_TRUE(job.has_tmp("erreur.tmp")) << text;
  const std::string report = job.has_tmp("kvlerror.prg") ? job.get_tmp("kvlerror.prg") : "";
  const std::string report_line = " " + std::string(text) + "\r\n";
  EXPECT_TRUE(report.size() >= report_line.size() &&
              report.compare(report.size() - report_line.size(), report_line.size(), report_line) == 0)
      << "error report: " << report;
}

// The bytes of a tool parameter file with the values given (parameter
// number -> value), the others 0, each line in columns 1-14.
std::string tool_parameter_file(const std::map<int, float>& values);

// The bytes of a direct-access file of fixed-length records: each record's
// words, padded with zero bytes to the record length.
std::string direct_file(const std::vector<Record>& records, int record_length);
// The records of a direct-access file as 32-bit words.
std::vector<std::vector<std::uint32_t>> direct_words(std::string_view bytes, int record_length);

}  // namespace kvl::testing
