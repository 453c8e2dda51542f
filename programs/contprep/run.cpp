/*
 * Holds the steps of the run, which main calls in a fixed order over one shared ContprepRun.
 * read_tool must come first of those that use parameters, as the early branches and the later
 * choices test them. The two early steps return true when the run is to end without touching the
 * zone files. Otherwise the sweep values and levels are read, announce_branch fixes the branch,
 * and prepare_zone_files acts on it.
 */
#include "programs/contprep/run.h"

#include <string>

#include "machining/trace/chtexg.h"
#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "platform/console.h"
#include "platform/status.h"
#include "platform/text.h"
#include "programs/contprep/bridging.h"
#include "programs/contprep/ctpbrut.h"
#include "programs/contprep/ctppmm.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/stops.h"
#include "support/environment/fsearch.h"
#include "support/fb/fbname.h"

namespace kvl::contprep {

namespace {

using workfiles::stop_run;

constexpr std::string_view kPlaceholder = "toto";
constexpr const char* kOpt08 = "$TMP/opt08";
constexpr const char* kBoundaryMarker = "$TMP/pmm.tmp";
constexpr float kOnlyOpt08 = 2.0f;  // parameter 22
constexpr float kRings = 3.0f;      // parameter 27
constexpr float kForward = 1.0f;    // parameters 27 and 34

void delete_opt08() {
  char expanded[machining::kNameWork];
  int st = 0;
  support::fornom(platform::ftext(kOpt08), platform::FText(expanded), st);
  if (st != platform::kOk) return;  // no such file, or a name that does not expand
  // The status is not looked at, so a failed deletion does not stop the run.
  support::kfbdel(platform::ftext(platform::CFText(expanded).trimmed()), st);
}

std::string catalogue_text(int n) {
  char text[machining::kVersionTextLength];
  int length = 0;
  machining::txtg(n, platform::FText(text), length);
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

void check_version(std::string_view version) {
  // substr cuts to the length there is, so a version shorter than the word is accepted: "toto 1.0"
  // stops the run, "to" does not.
  if (version.substr(0, kPlaceholder.size()) == kPlaceholder) stop_run("bad sccsid");
}

void start_trace(ContprepRun&) {
  machining::set_version_text(kVersion);
  machining::errinit(0);
  // Checked last, so that the error trace is already started when this stops the run.
  check_version(platform::CFText(machining::kvlsccs.version).view());
}

void read_tool(ContprepRun& run) {
  platform::console_out("   \n");
  machining::lioutil(run.rdata, run.texts, kToolTextLength);
  if (run.parameter(1) == 0.0f) stop_run("rdata(1)=0");
}

bool only_delete_opt08(const ContprepRun& run) {
  if (run.parameter(22) != kOnlyOpt08) return false;
  delete_opt08();
  return true;
}

bool select_in_boundary(const ContprepRun&) {
  int found = 0;
  machining::existf(platform::ftext(kBoundaryMarker), found);
  if (found != 1) return false;
  // The run ends here even when ctppmm finds no c0 or an empty boundary and does nothing.
  ctppmm();
  return true;
}

void read_sweep_values(ContprepRun& run) {
  if (!workfiles::read_opt02(run.opt02, 5)) stop_run("opt02 not exist");
  // Parameter 34 = 0 with 27 = 1 gives +1; 34 = 0 with 27 = 3 gives -1, which the ring branch does
  // not use.
  run.direction = run.parameter(34) == kForward || run.parameter(27) == kForward ? 1 : -1;
}

void read_level_list(ContprepRun& run) {
  if (!workfiles::read_levels(run.levels)) stop_run("level.tmp ?");
}

void announce_branch(ContprepRun& run) {
  // prepare_zone_files reads this flag, so this step must run before it; otherwise the flag stays
  // false and the contours are bridged.
  run.stock_rings = run.parameter(27) == kRings;
  if (run.stock_rings) {
    platform::console_out(catalogue_text(kRingText) + " //\n");
  } else {
    platform::console_out(catalogue_text(kBridgeText) + " # 999\n");
    delete_opt08();
  }
  platform::console_out("     \n");
}

void prepare_zone_files(const ContprepRun& run) {
  if (run.stock_rings)
    ctpbrut(run.levels, run.opt02.a4);
  else
    bridge_zones(run.opt02, run.direction, run.levels);
}

void finish(const ContprepRun&) { machining::errfin(); }

}  // namespace kvl::contprep
