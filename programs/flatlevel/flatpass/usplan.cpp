/*
 * Replaces the contour records in every level's pass files with the finished ones from
 * finish_area. usplan first gathers the settings shared by all areas from the tool parameters, the
 * plunge points, opt02 and wall.dat, then goes through the levels file by file. An unreadable
 * level table is reported through result, while other failures stop the run. The marker file is
 * written last, so it appears only after all the files have been rewritten.
 */
#include "programs/flatlevel/flatpass/usplan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "machining/toolfiles/outildat.h"
#include "machining/trace/fileunits.h"
#include "platform/files.h"
#include "platform/saturate.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/flatlevel/flatpass/area.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/readers.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/rewrite.h"
#include "support/core/gcompt.h"
#include "support/frames/reperes.h"

namespace kvl::flatlevel {

namespace {

using workfiles::Next;
using workfiles::stop_run;

constexpr const char* kVerifyFile = "$KVLZONE/verif.tmp";
constexpr const char* kWallFile = "$KVLZONE/wall.dat";
constexpr const char* kOpt02 = "$TMP/opt02";
constexpr const char* kFlatMarker = "$TMP/flat.tmp";
constexpr int kTextLength = 80;
constexpr float kLiftFrom = 0.2f;     // dz = 0.2 when parameter 3 + parameter 10 is below it
constexpr float kLift = 0.2f;
constexpr float kFirstContact = 0.1f;
constexpr float kMinStep = 1.0f;      // opt02 value 4 below it becomes R
constexpr float kMinWall = 0.1f;
constexpr float kStepFromFlat = 0.6f;  // f at least 0.6 s
constexpr int kSlotCad = 1;

// Tool parameter n (from 1).
float parameter(const float* rdata, int n) { return rdata[n - 1]; }

// The plunge points of the tool's .per file.
void read_plunge_points(int tool, std::vector<PlungePoint>& plunges) {
  plunges.clear();
  char name[machining::kNameWork];
  int status = 0;
  machining::nomoutil(tool, platform::FText(name), platform::ftext(".per"), status);
  const std::string file(platform::CFText(name).trimmed());
  // A tool without a .per file is no error: the list stays empty. A record that fails to read
  // stops the run instead.
  if (status != 0 || file.empty()) return;
  workfiles::TextReader reader;
  if (!reader.open(file)) return;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  while (static_cast<int>(plunges.size()) < kMaxPlungePoints) {
    const Next n = reader.line(x, y, z);
    if (n == Next::end) break;
    if (n == Next::failed) stop_run(reader.failure());
    const float in[3] = {x, y, z};
    float out[3] = {x, y, z};
    int st = 0;
    support::frame_point(kSlotCad, in, out, st);
    // The point is converted with its z, since the frame may mix the axes, but only x and y are
    // kept.
    plunges.push_back({out[0], out[1]});
  }
}

// The step of opt02, rewriting the file when it is replaced by R.
float read_step(float r) {
  workfiles::Opt02 values;
  const workfiles::Outcome read = workfiles::load_opt02(values, 5);
  if (read.kind == workfiles::Outcome::absent) stop_run("opt02 ???");
  if (!read.is_done()) stop_run(read.failure);
  // The replacement is written back beside the four other values as read, so the file agrees with
  // the step used here: 0.5 with r = 6 returns 6 and leaves 6 in opt02.
  if (values.a4 < kMinStep) {
    values.a4 = r;
    workfiles::Rewrite rw;
    if (!rw.begin(kOpt02, platform::RecordForm::formatted) ||
        !rw.wrote(platform::write_list(rw.unit(), values.a1, values.i2, values.i3, values.a4, values.a5)) ||
        !rw.commit())
      stop_run(rw.failure().failure);
  }
  // Also covers r when it has replaced the value, and a NaN, which passes the comparison above
  // unnoticed.
  if (!(values.a4 > 0.0f)) stop_run("opt02: record 1: step " + std::to_string(values.a4) + " out of range");
  return values.a4;
}

float read_wall_clearance() {
  workfiles::TextReader reader;
  // Stands when wall.dat is absent. A file that exists must hold a readable value, and 0.05 is
  // raised to 0.1.
  float w = kMinWall;
  if (!reader.open(kWallFile)) return w;
  if (reader.spanning(w) != Next::record) stop_run(workfiles::cannot_be_read("wall.dat", 1));
  return std::max(w, kMinWall);
}

void rewrite_pass_file(const std::string& path, const std::vector<Record3>& records) {
  workfiles::Rewrite rw;
  // ok carries the first failure through the loop: no more records are written and commit is not
  // reached.
  bool ok = rw.begin(path, platform::RecordForm::unformatted);
  for (std::size_t i = 0; ok && i < records.size(); ++i)
    ok = rw.wrote(workfiles::write_contour_record(rw.unit(), records[i][0], records[i][1], records[i][2]));
  if (!ok || !rw.commit()) stop_run(rw.failure().failure);
}

void write_flat_marker() {
  workfiles::Rewrite rw;
  if (!rw.begin(kFlatMarker, platform::RecordForm::unformatted) ||
      !rw.wrote(platform::write_unformatted(rw.unit(), 1.0f)) || !rw.commit())
    stop_run("flat.tmp: cannot be written");
}

}  // namespace

workfiles::Outcome load_pass_file(const std::string& path, std::vector<Record3>& records) {
  records.clear();
  workfiles::RecordReader reader;
  if (!reader.open(path)) return workfiles::Outcome::missing();
  Record3 r{};
  Next n;
  while ((n = reader.next_finite(r[0], r[1], r[2])) == Next::record) {
    // Tested when a further record has arrived, so a file with exactly the limit still loads. On
    // failure, records keeps what was read so far.
    if (static_cast<int>(records.size()) >= kMaxPassRecords) return workfiles::Outcome::fail("nb > 10000 !");
    // Gives breaks one third value in memory; x and y stay as read.
    if (r[2] == 99999.0f) r[2] = kBreakThird;
    records.push_back(r);
  }
  // The loop ends for the end of the file or for a failure, and only the second is an error.
  if (n == Next::failed) return workfiles::Outcome::fail(reader.failure());
  (void)reader.close();
  return workfiles::Outcome::ok();
}

void usplan(int& result) {
  FlatSettings run;
  int verify = 0;
  machining::existf(platform::ftext(kVerifyFile), verify);
  run.verify = verify == 1;
  std::vector<float> rdata(machining::kToolParameters, 0.0f);
  std::vector<char> texts(static_cast<std::size_t>(machining::kToolParameters * kTextLength), ' ');
  machining::lioutil(rdata.data(), texts.data(), kTextLength);
  result = 0;
  const float p3 = parameter(rdata.data(), 3), p4 = parameter(rdata.data(), 4), p10 = parameter(rdata.data(), 10);
  // p3 = 0.1 with p10 = 0.05 gives a lift of 0.2; a sum of 0.2 or more gives none.
  run.lift = p3 + p10 >= kLiftFrom ? 0.0f : kLift;
  run.contact = kFirstContact;
  run.p11 = parameter(rdata.data(), 11);
  run.p20 = parameter(rdata.data(), 20);
  run.p58 = parameter(rdata.data(), 58);
  const float r = std::max(p3, p4);
  read_plunge_points(platform::saturating_int(parameter(rdata.data(), 2)), run.plunges);

  // Read before opt02, so a return with result 1 leaves that file unchanged.
  workfiles::LevelTable levels;
  if (!workfiles::read_levels(levels)) {
    result = 1;
    return;
  }
  run.step = read_step(r);
  const float w = read_wall_clearance();
  // With w = 0.1, p10 = 0.5 and r = 6 the offset is 6.6.
  run.offset = w + p10 + r;
  run.flat = p4 > p3 ? p4 - p3 : p3;
  // With p3 = 1, p4 = 6 and a step of 10, the flat of 5 is raised to 6. This needs the step, so
  // read_step has to come first.
  run.flat = std::max(run.flat, kStepFromFlat * run.step);

  support::compteur(levels.count, 0);
  char name[workfiles::kNameLength];
  std::vector<Record3> input, output;
  for (int k = 1; k <= levels.count; ++k) {
    bool first = true;
    for (int j = 1; j <= kLastPassFile; ++j) {
      // A level's files are numbered without gaps: the first name that cannot be made, or file
      // that is absent, ends the level.
      if (workfiles::nompm(k, j, platform::FText(name)) != platform::kOk) break;
      const std::string path = workfiles::tmp_path(platform::CFText(name).trimmed());
      const workfiles::Outcome read = load_pass_file(path, input);
      if (read.kind == workfiles::Outcome::absent) break;
      if (!read.is_done()) stop_run(read.failure);
      // Counted once a level's first file has loaded, so a level without files is not reported.
      if (first) support::compteur(levels.count, k), first = false;
      finish_area(run, levels.at(k), input, output);
      // The result goes back under the path it was read from. The input is wholly in memory by
      // then, so the file can be replaced.
      rewrite_pass_file(path, output);
    }
  }
  write_flat_marker();
}

}  // namespace kvl::flatlevel
