/*
 * Carries out the steps of a bandsweep run, from the version check to closing the files, with all
 * state passed along in one BandsweepRun. The steps build on each other: open_work_files attaches
 * the output that read_profiles writes its header to, read_tool opens the journal and sets the
 * parameters that show_mode uses, and compute_levels needs both the tool data and the Z range of
 * the profiles. sweep_bands then clips and chains one band for each pair of neighbouring levels.
 * Failures mostly end in stop_run, which does not return, so the steps give back no status.
 */
#include "programs/bandsweep/run.h"

#include <charconv>
#include <string>

#include "machining/toolfiles/zsecu.h"
#include "machining/trace/chtexg.h"
#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/saturate.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/bandsweep/pointstore.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/reader.h"

namespace kvl::bandsweep {

namespace {

using workfiles::Next;
using workfiles::settle;
using workfiles::stop_run;

constexpr std::string_view kPlaceholder = "toto";
constexpr const char* kOverlapFile = "?CFG/overlap.dat";
constexpr const char* kPauserFile = "?CFG/pauser.dat";
constexpr const char* kJournal = "$TMP/journal";
constexpr int kNewRecord = 12;
constexpr int kPenRecord = 4;
constexpr int kResultRecord = 16;

[[noreturn]] void cannot_write(std::string_view file) { stop_run(std::string(file) + ": cannot be written"); }

// An option file's values; false when it does not open.
template <typename... V>
bool read_option_file(const char* name, V&... values) {
  // A file that does not open leaves the values as they were; one that opens must supply them all
  // or the run stops.
  workfiles::TextReader reader;
  if (!reader.open(name)) return false;
  if (reader.spanning(values...) != Next::record)
    stop_run(workfiles::cannot_be_read(workfiles::base_name(name), 1));
  return true;
}

// Deletes the file and opens it anew as a direct-access file.
int open_direct_anew(std::string_view name, int record_length) {
  const std::string file(workfiles::base_name(name));
  char expanded[machining::kNameWork];
  const int st = machining::expand_file_name(platform::ftext(name), platform::FText(expanded));
  const int unit = machining::iulibre();
  // kCannotOpen is let through and the expanded name is still used; any other failure, or no free
  // unit, stops before an existing file is removed.
  if ((st != platform::kOk && st != platform::kCannotOpen) || unit < 0) cannot_write(file);
  const std::string path(platform::CFText(expanded).trimmed());
  if (platform::file_exists(path) && !platform::remove_file(path)) cannot_write(file);
  platform::OpenOptions options;
  options.status = platform::FileStatus::replace;
  options.form = platform::RecordForm::unformatted;
  options.access = platform::FileAccess::direct;
  options.record_length = record_length;
  if (platform::unit_open(unit, path, options) != platform::kOk) cannot_write(file);
  return unit;
}

int open_text_anew(std::string_view name) {
  const int unit = machining::iulibre();
  // A negative unit becomes an error at once, so opensq is never called with it.
  int error = unit < 0 ? 1 : 0;
  if (error == 0) machining::opensq(unit, platform::ftext(name), machining::kModeNew, error);
  if (error != 0) cannot_write(workfiles::base_name(name));
  return unit;
}

void close_kept(int& unit, std::string_view file) {
  // The number is cleared before the close because a failed close stops the run and does not come
  // back here. A unit still at -1 is skipped.
  const int u = unit;
  unit = -1;
  if (u > 0 && platform::unit_close(u) != platform::kOk) cannot_write(file);
}

// Parameters count from 1, so parameter 28 is rdata[27]. A plain cast of a float beyond the int
// range would be undefined, hence the saturating conversion.
int parameter(const BandsweepRun& run, int i) { return platform::saturating_int(run.rdata[i - 1]); }

}  // namespace

void check_version(std::string_view version) {
  // Only the beginning is compared: any text starting with the placeholder stops the run, and one
  // shorter than it passes.
  if (version.substr(0, kPlaceholder.size()) == kPlaceholder) stop_run("bad sccsid");
}

float level_step(float p19) { return p19 < kMinLevelStep && p19 != 0.0f ? kMinLevelStep : p19; }

void start_trace(BandsweepRun&) {
  machining::set_version_text(kVersion);
  check_version(platform::CFText(machining::kvlsccs.version).view());
  machining::errinit(0);
}

void read_options(BandsweepRun& run) {
  if (read_option_file(kOverlapFile, run.overlap))
    (void)platform::write_list(platform::kConsoleUnit, "overlap", run.overlap);
  // This file brings its own overlap and is read second, so its value replaces the one from
  // overlap.dat when both open.
  if (read_option_file(kPauserFile, run.overlap, run.pauser)) {
    (void)platform::write_list(platform::kConsoleUnit, "overlap", run.overlap, "pauser", run.pauser);
    run.pauser_file = true;
  }
}

void open_work_files(BandsweepRun& run) {
  run.points_unit = open_direct_anew("$TMP/kvlfin.new", kNewRecord);
  run.flags_unit = open_direct_anew("$TMP/kvlfin.pen", kPenRecord);
  run.table_unit = open_text_anew("$TMP/kvlfin.tab");
  run.result_unit = open_direct_anew("$TMP/kvlfin.res", kResultRecord);
  set_store_units(run.points_unit, run.flags_unit);
  run.out.attach(run.result_unit, run.table_unit);
}

void read_tool(BandsweepRun& run) {
  run.journal_unit = open_text_anew(kJournal);
  machining::lioutil(run.rdata, run.texts, kTextLength);
  if (run.rdata[0] == 0.0f) machining::errprog(10, platform::ftext("outil.par"));
  float safety = 0.0f;
  int found = 0;
  machining::lizsecu(machining::iulibre(), parameter(run, 2), safety, found);

  run.params.step = run.rdata[6];
  // The link length follows parameter 7: a step of 2 gives 2.2.
  run.params.link = 1.1f * run.params.step;
  run.params.lift_margin = run.rdata[19];
  run.params.zigzag = parameter(run, 27) == 1;
  run.params.sweep_sign = sweep_sign(run.rdata[7], run.rdata[20]);
  run.alternative = parameter(run, 28) == kAlternativeClipping;
}

void read_profiles(BandsweepRun& run) {
  if (!settle(load_profiles(kProfileName, run.profiles))) stop_run("outil.usi ???");
  run.out.header(run.profiles.h1, run.profiles.h2);
  // With no counted point z_low and z_high are both 0 and this range means nothing; compute_levels
  // returns before using it.
  run.top = run.profiles.z_high + kRangeMargin;
  run.bottom = run.profiles.z_low - kRangeMargin;
}

void show_mode(BandsweepRun& run) {
  // The alternative clipping outranks zigzag in the text only: with both set, params.zigzag still
  // reaches chain_band.
  const int number = run.alternative ? kTextAlternative : run.params.zigzag ? kTextZigzag : kTextOneWay;
  char text[kTextLength];
  int length = 0;
  machining::txtg(number, platform::FText(text), length);
  const std::string line(text, kJournalLength);
  platform::console_out("    " + line + "\n");
  if (platform::write_record(run.journal_unit, line) != platform::kOk) cannot_write("journal");
}

void compute_levels(BandsweepRun& run) {
  run.level_count = 0;
  if (!run.profiles.any_point) return;  // no point: no band
  const float step = level_step(run.rdata[18]);
  // The levels are worked out with h1 taken off: with h1 = 1.5, a height of 8 becomes 6.5.
  const float top = run.top - run.profiles.h1;
  const float bottom = run.bottom - run.profiles.h1;
  if (!dniveau(top, bottom, step, run.level_count, run.levels, parameter(run, 2), machining::iulibre(), kMinLevelGap,
               kLevelCapacity)) {
    char step_text[32];
    // to_chars writes no terminating null, so the text is built up to the end it returns.
    const auto end = std::to_chars(step_text, step_text + sizeof step_text, step).ptr;
    stop_run("more than " + std::to_string(kLevelCapacity) + " levels with the step " + std::string(step_text, end));
  }
}

void sweep_bands(BandsweepRun& run) {
  // n levels give n - 1 bands, so 0 or 1 level sweeps nothing. Levels 10, 8, 6 with overlap 0.5
  // and pauser 0 give the bands 10 to 8 and 8.5 to 6, before h1.
  for (int i = 1; i < run.level_count; ++i) {
    float upper = i == 1 ? run.levels[0] : run.levels[i - 1] + run.overlap;
    float lower = run.levels[i] + run.pauser;
    (void)platform::write_list(platform::kConsoleUnit, upper, lower);
    // h1 is added after the bounds are shown, so the console lists them without it. Once
    // pauser.dat has been read, the bounds are used as shown.
    if (!run.pauser_file) {
      upper += run.profiles.h1;
      lower += run.profiles.h1;
    }
    settle(clip_band(run.profiles, lower, upper, run.alternative, run.band));
    chain_band(run.band, run.params, run.out, run.table);
  }
}

void finish(BandsweepRun& run) {
  // The store lets go of its units while they are still open, because this call writes the cached
  // records out.
  set_store_units(-1, -1);
  (void)platform::unit_close(run.points_unit, platform::CloseMode::remove);
  (void)platform::unit_close(run.flags_unit, platform::CloseMode::remove);
  run.points_unit = run.flags_unit = -1;
  close_kept(run.result_unit, "kvlfin.res");
  close_kept(run.table_unit, "kvlfin.tab");
  close_kept(run.journal_unit, "journal");
  machining::errfin();
}

}  // namespace kvl::bandsweep
