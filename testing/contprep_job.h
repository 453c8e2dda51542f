// A job directory on which contprep runs as the host prepares it, with its
// input files built from readable tables: $TMP is the tree's tmp/run
// directory (KVLTMPDIR for the program, a bound name table for code run in
// a child of the test), the general catalogue is home/txt/textg.en (?TXT,
// KVLLANG=en), the job's unit is millimetres.
//
// Unformatted files are built with framed_file.h, text files with CR LF
// line ends; reals in text files are written with nine significant digits,
// so that they read back to the same float.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/child.h"
#include "testing/framed_file.h"
#include "testing/trace_job.h"

namespace kvl::testing {

// A profile of a stock file: its section coordinate and its (u, z) records.
struct StockProfile {
  float c = 0.0f;
  std::vector<std::pair<float, float>> samples;
};

class ContprepJob : public TraceJob {
 public:
  ContprepJob();

  void put_tmp(std::string_view name, std::string_view bytes) const { write(tmp_rel(name), bytes); }
  void put_records(std::string_view name, const std::vector<Record>& records, bool end_byte = true) const {
    put_tmp(name, framed_file(records, end_byte));
  }
  std::string get_tmp(std::string_view name) const { return read(tmp_rel(name)); }
  bool has_tmp(std::string_view name) const { return exists(tmp_rel(name)); }
  // Every file of $TMP by name, with its bytes.
  std::map<std::string, std::string> tmp_snapshot() const;

  // $TMP/outil.par: the values given (parameter number -> value), the
  // others 0.
  void tool(const std::map<int, float>& values) const;
  // The general catalogue: line n holds text n (other lines blank).
  void catalogue(const std::map<int, std::string>& texts) const;
  // $TMP/opt02: one line of the five values.
  void opt02(float a1, int i2, int i3, float a4, float a5) const;
  // $TMP/level.tmp: a line " L Z" per entry.
  void levels(const std::vector<std::pair<int, float>>& lines) const;
  // $TMP/pm<L>.<Z>.
  static std::string zone_name(int level, int zone);
  void zone(int level, int zone, const std::vector<Record>& records) const {
    put_records(zone_name(level, zone), records);
  }
  // $TMP/brut.usi: the header record (0.0, 0), then per profile its opening
  // record (c), its (u, z) records and the end record (99999, 0).
  static std::string stock_bytes(const std::vector<StockProfile>& profiles);
  void stock(const std::vector<StockProfile>& profiles) const { put_tmp("brut.usi", stock_bytes(profiles)); }
  // $TMP/c0: the header record (0.0, 0), then the records.
  void pieces(const std::vector<Record>& records) const;
  // $TMP/pmm.tmp.
  void boundary(const std::vector<Record>& records) const { put_records("pmm.tmp", records); }

  // The environment of the program's run.
  EnvList program_env() const;
  // Runs programs/contprep/contprep of this build on the job.
  ChildResult run_program(int timeout_seconds = 120) const;
};

// The records of a framed file as floats (word by word), for comparing
// with tables of reals.
std::vector<std::vector<float>> framed_floats(std::string_view bytes);

}  // namespace kvl::testing
