/*
 * Turns readable tables into the input files of a contprep job, runs the program on them and
 * decodes framed output to floats. Text inputs are assembled here as CR LF lines, while stock and
 * piece records go through the framing helper. Construction writes an empty configuration and an
 * empty catalogue, which a test may then replace before the run.
 */
#include "testing/contprep_job.h"

#include <cstdio>
#include <cstring>

#include "testing/program_job.h"

namespace kvl::testing {

namespace {

std::string real_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

}  // namespace

ContprepJob::ContprepJob() {
  write("home/config/environ.cfg", "");
  catalogue({});
}

std::map<std::string, std::string> ContprepJob::tmp_snapshot() const {
  std::map<std::string, std::string> files;
  for (const std::string& name : list("tmp/run")) files[name] = get_tmp(name);
  return files;
}

void ContprepJob::tool(const std::map<int, float>& values) const { put_tmp("outil.par", tool_parameter_file(values)); }

void ContprepJob::catalogue(const std::map<int, std::string>& texts) const {
  std::string bytes;
  // The map is ordered, so its last key is the highest line number. Gaps become blank lines: a
  // single text at 3 gives two blank lines before it, and keys below 1 are not written.
  const int last = texts.empty() ? 0 : texts.rbegin()->first;
  for (int n = 1; n <= last; ++n) {
    const auto it = texts.find(n);
    bytes += (it == texts.end() ? std::string() : it->second) + "\r\n";
  }
  write("home/txt/textg.en", bytes);
}

void ContprepJob::opt02(float a1, int i2, int i3, float a4, float a5) const {
  put_tmp("opt02", " " + real_text(a1) + " " + std::to_string(i2) + " " + std::to_string(i3) + " " + real_text(a4) +
                       " " + real_text(a5) + "\r\n");
}

void ContprepJob::levels(const std::vector<std::pair<int, float>>& lines) const {
  std::string bytes;
  for (const auto& [level, z] : lines) bytes += " " + std::to_string(level) + " " + real_text(z) + "\r\n";
  put_tmp("level.tmp", bytes);
}

std::string ContprepJob::zone_name(int level, int zone) {
  return "pm" + std::to_string(level) + "." + std::to_string(zone);
}

std::string ContprepJob::stock_bytes(const std::vector<StockProfile>& profiles) {
  std::vector<Record> records{{0.0f, 0}};
  // A profile with n sample records takes n + 2 records here, its opening and end records
  // included.
  for (const StockProfile& p : profiles) {
    records.push_back({p.c});
    for (const auto& [u, z] : p.samples) records.push_back({u, z});
    records.push_back({99999.0f, 0.0f});
  }
  return framed_file(records);
}

void ContprepJob::pieces(const std::vector<Record>& records) const {
  std::vector<Record> all{{0.0f, 0}};
  all.insert(all.end(), records.begin(), records.end());
  put_records("c0", all);
}

EnvList ContprepJob::program_env() const {
  EnvList e = env();
  // These follow the job's own variables; the child sets the list in order with overwriting, so
  // for a repeated name the value here wins.
  e.emplace_back("KVLTMPDIR", run_tmp());
  e.emplace_back("TXTPATH", path("home/txt"));
  e.emplace_back("KVLLANG", "en");
  e.emplace_back("KVLUNITS", "mm");
  e.emplace_back("TZ", "UTC");
  return e;
}

ChildResult ContprepJob::run_program(int timeout_seconds) const {
  ChildOptions options;
  options.env = program_env();
  // Keeps values inherited from the test's own environment from reaching the program.
  options.unset = {"KVLNULL", "KVLDATA"};
  options.timeout_seconds = timeout_seconds;
  // The qualifier is needed: inside the class the plain name finds this member, not the free
  // function.
  return testing::run_program({program_path("contprep")}, options);
}

std::vector<std::vector<float>> framed_floats(std::string_view bytes) {
  std::vector<std::vector<float>> out;
  for (const auto& record : read_framed_words(bytes)) {
    std::vector<float> values;
    for (const std::uint32_t w : record) {
      float f;
      // Copies the bit pattern rather than converting the number: the word 0x3F800000 becomes 1.0.
      std::memcpy(&f, &w, 4);
      values.push_back(f);
    }
    out.push_back(values);
  }
  return out;
}

}  // namespace kvl::testing
