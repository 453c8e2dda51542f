/*
 * Carries out one run of the program, choosing its pass from two marker files. Without the pass
 * order the level pass runs and, on success, writes the stock marker; with it, the part model is
 * loaded and the stock marker decides between stock pass and flat pass. The stock pass deletes
 * that marker before it starts, so a later run with the pass order still there takes the flat
 * pass. Tool parameters and number are shared through FlatlevelRun, and read_tool must come before
 * load_part_model, which uses both.
 */
#include "programs/flatlevel/run.h"

#include <algorithm>
#include <string>

#include "machining/partmodel/dimbase.h"
#include "machining/partmodel/toolframe.h"
#include "machining/toolfiles/zsecu.h"
#include "machining/trace/chtexg.h"
#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "platform/console.h"
#include "platform/saturate.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/flatlevel/flat_pass_entry.h"
#include "programs/flatlevel/plnniv.h"
#include "programs/flatlevel/usbrut.h"
#include "programs/workfiles/stops.h"
#include "support/fb/fbname.h"

namespace kvl::flatlevel {

namespace {

using workfiles::stop_run;

constexpr std::string_view kPlaceholder = "toto";
constexpr int kOpenNew = 2;  // ouvsq: deleted and created anew
constexpr float kMarkerValue = 1.0f;

bool exists(const char* name) {
  int found = 0;
  machining::existf(platform::ftext(name), found);
  return found == 1;
}

// General catalogue text n with the ending, as a list-directed line.
void show_text(int n, std::string_view ending = {}) {
  char text[kTextLength];
  int length = 0;
  machining::txtg(n, platform::FText(text), length);
  // The clamp keeps the reported length inside the buffer; a negative one gives an empty text.
  const std::string line = std::string(text, static_cast<std::size_t>(std::clamp(length, 0, kTextLength))) +
                           std::string(ending);
  (void)platform::write_list(platform::kConsoleUnit, line);
}

void blank_line() { platform::console_out(" \n"); }

}  // namespace

void check_version(std::string_view version) {
  // Only the start is compared, so "toto2" stops the run as well, while a text shorter than the
  // placeholder passes.
  if (version.substr(0, kPlaceholder.size()) == kPlaceholder) stop_run("bad sccsid");
}

void show_start() { blank_line(); }

void start_trace(FlatlevelRun&) {
  machining::set_version_text(kVersion);
  check_version(platform::CFText(machining::kvlsccs.version).view());
  machining::errinit(0);
}

void read_tool(FlatlevelRun& run) {
  machining::lioutil(run.rdata, run.texts, kTextLength);
  if (run.rdata[0] == 0.0f) stop_run("rdata(1)=0 !");
  run.tool = platform::saturating_int(run.rdata[1]);
}

bool pass_order_exists() { return exists(kPassOrder); }

void level_run(FlatlevelRun&) {
  show_text(kLevelPassText);
  blank_line();
  int status = 0;
  plnniv(status);
  // Stops before the marker is written, so a failed level pass does not call for a stock pass.
  if (status != 0) stop_run("no flat surface found !");
  write_stock_marker();
}

void write_stock_marker() {
  const int unit = machining::iulibre();
  // Starts as a failure, so that having no free unit ends in the same stop as a failed open.
  int error = 1;
  if (unit > 0) machining::ouvsq(unit, platform::ftext(kStockMarker), kOpenNew, error);
  if (error != 0) stop_run("stock.tmp: cannot be written");
  const bool written = platform::write_list(unit, kMarkerValue) == platform::kOk;
  const bool closed =
      platform::unit_close(unit, written ? platform::CloseMode::keep : platform::CloseMode::remove) == platform::kOk;
  // The marker counts by its existence alone, so a half-written one has to be deleted or the next
  // run could take it for a finished level pass.
  if (!written || !closed) {
    int status = 0;
    support::kfbdel(platform::ftext(kStockMarker), status);
    stop_run("stock.tmp: cannot be written");
  }
}

void load_part_model(FlatlevelRun& run) {
  const int unit = machining::iulibre();
  const int next = unit + 1;
  int flag = 0;
  machining::libase(unit, next, flag);  // not tested: the passes work on what was loaded
  float safety = 0.0f;
  int found = 0;
  machining::lizsecu(machining::iulibre(), run.tool, safety, found);
  const float* r = run.rdata;
  // With r[2] = 2, r[3] = 10 and r[9] = 0.5, and kMinRadius below 2.5, rho is 2.5 and flat is 10.5
  // - 2.5 = 8. When r[3] is not above r[2], flat is 0.
  const float rho = std::max(r[2] + r[9], kMinRadius);
  const float flat = std::max(std::max(r[2], r[3]) + r[9] - rho, 0.0f);
  machining::inioutb(rho, flat, run.tool);
}

bool stock_marker_exists() { return exists(kStockMarker); }

void stock_run(FlatlevelRun&) {
  show_text(kStockPassText);
  platform::console_out("   \n");
  int status = 0;
  support::kfbdel(platform::ftext(kStockMarker), status);
  // Looks for the file itself instead of relying on the delete status; a marker left behind would
  // select the stock pass again.
  if (exists(kStockMarker)) stop_run("stock.tmp: cannot be deleted");
  usbrut(status);
  if (status != 0) stop_run("no toolpath calculated !");
}

void flat_run(FlatlevelRun&) {
  show_text(kFlatPassText, " //");
  blank_line();
  int status = 0;
  usplan(status);
  if (status != 0) stop_run("no toolpath calculated !");
}

void finish(FlatlevelRun&) { machining::errfin(); }

void run_flatlevel(FlatlevelRun& run) {
  show_start();
  start_trace(run);
  read_tool(run);
  if (!pass_order_exists()) {
    level_run(run);
  } else {
    load_part_model(run);
    if (stock_marker_exists())
      stock_run(run);
    else
      flat_run(run);
  }
  finish(run);
}

}  // namespace kvl::flatlevel
