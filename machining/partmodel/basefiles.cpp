#include "machining/partmodel/basefiles.h"

#include <algorithm>

#include "machining/partmodel/partbase.h"
#include "platform/files.h"
#include "platform/saturate.h"
#include "platform/text.h"
#include "support/environment/expand.h"
#include "support/fb/fbio.h"
#include "support/fb/fbunit.h"

namespace kvl::machining {

gbpiece gbpiece_cmn;

namespace {

using platform::CFText;
using platform::ftext;

constexpr int kNameLength = 384;

struct BaseKind {
  const char* name;
  const char* descriptor;
  int values;
};
// The part base's descriptor is "12R " (the count written (i2,1a) with R).
constexpr BaseKind kPartKind{"$KVLZONE/basepart.bas", "12R ", kPartBaseValues};
constexpr BaseKind kBaseKinds[5] = {
    {"$KVLZONE/basevisu.bas", "3R", 3}, {"$KVLZONE/baseusib.bas", "3R", 3},
    {"$KVLZONE/baseusis.bas", "3R", 3}, {"$KVLZONE/baseface.bas", "3R", 3},
    {"$KVLZONE/basedim.bas", "6R", 6},
};

const float kSeparatorRecord[3] = {kSeparator, kSeparator, kSeparator};

enum class Opened { failed, existing, created };

// The expanded name of a base: false when the expansion fails.
bool expanded_name(const BaseKind& kind, char (&name)[kNameLength]) {
  int status = 0;
  support::expfic2(ftext(kind.name), name, status);
  return status == 0;
}

// Opens the base's file in the current mode: read-only in mode 1 (a missing
// file fails), else for update (a missing file is created). A name whose
// expansion fails is never opened or created. A missing file is created
// through the update mode, which never deletes a file: one that another
// process created meanwhile is opened as it is, and counts as new only while
// it holds no record.
Opened open_file(BaseFile& f, const BaseKind& kind) {
  char name[kNameLength];
  if (!expanded_name(kind, name)) return Opened::failed;
  const std::string_view path = platform::FText(name).trimmed();
  const bool exists = platform::file_exists(path);
  const int mode = gbpiece_cmn.mode;
  if (!exists && mode == 1) return Opened::failed;
  int unit = 0, status = 0;
  support::kfbunit(unit, status);
  if (status != 0) return Opened::failed;
  const int fb_mode = mode == 1 ? 1 : 3;
  support::fbopend(unit, ftext(path), fb_mode, ftext(kind.descriptor), status);
  if (status != 0) return Opened::failed;
  f.open = true;
  f.unit = unit;
  f.fb_mode = fb_mode;
  f.count = 0;
  f.write_failed = false;
  return exists || file_records(f) > 0 ? Opened::existing : Opened::created;
}

// Closes the file: false when the close failed or a write failed before.
bool close_file(BaseFile& f) {
  if (!f.open) return true;
  int status = 0;
  support::kfbclose(f.unit, status);
  const bool ok = status == 0 && !f.write_failed;
  f = BaseFile{};
  return ok;
}

void fail_open(BaseFile& f) {
  int status = 0;
  if (f.open) support::kfbclose(f.unit, status);
  f = BaseFile{};
}

// A new part base: nine zero records, the header naming record 9 as last.
bool create_part(BaseFile& f) {
  float record[kPartBaseValues] = {static_cast<float>(kPartBaseReserved)};
  for (int k = 1; k <= kPartBaseReserved; ++k) {
    if (write_values(f, k, kPartBaseValues, record) != 0) return false;
    record[0] = 0.0f;
  }
  return true;
}

bool read_part_header(gbpiece& g) {
  float header[kPartBaseValues];
  if (read_values(g.part, 1, kPartBaseValues, header) != 0) return false;
  const int last = platform::saturating_nearest(header[0]);
  if (last < kPartBaseReserved) return false;
  g.last = std::min(last, file_records(g.part));
  return g.last >= kPartBaseReserved;
}

bool count_types(gbpiece& g) {
  g.type_count[0] = g.type_count[1] = 0;
  float record[kPartBaseValues];
  for (int k = kFirstEntity; k <= g.last; ++k) {
    if (read_values(g.part, k, kPartBaseValues, record) != 0) return false;
    const int type = platform::saturating_nearest(record[0]);
    if (type == 1 || type == 2) ++g.type_count[type - 1];
  }
  return true;
}

bool open_part() {
  gbpiece& g = gbpiece_cmn;
  const Opened how = open_file(g.part, kPartKind);
  if (how == Opened::failed) return false;
  bool ok = false;
  if (how == Opened::created) {
    ok = create_part(g.part);
    g.last = kPartBaseReserved;
  } else {
    ok = read_part_header(g);
  }
  if (!ok || !count_types(g)) {
    fail_open(g.part);
    g.last = 0;
    return false;
  }
  g.part.count = g.last;
  return true;
}

bool is_separator(const float* v) { return v[0] == kSeparator; }

// Bases 8 to 11 take their count from the part header; a new one gets its
// header record and count 1; one opened for update ends with a separator.
bool settle_point_base(int b, BaseFile& f, Opened how) {
  if (how == Opened::created) {
    if (write_values(f, 1, 3, kSeparatorRecord) != 0) return false;
    f.count = 1;
    store_header_count(b, f.count);
    return true;
  }
  const int records = file_records(f);
  int count = records;
  if (part_open()) {
    int stored = 0, status = 0;
    lihval(b, stored, status);
    if (status == 0 && stored >= 1 && stored <= records) count = stored;
  }
  f.count = count;
  if (f.fb_mode == 1) return true;
  float last[3] = {0, 0, 0};
  if (count >= 1 && read_values(f, count, 3, last) != 0) return false;
  if (count < 1 || !is_separator(last)) {
    if (write_values(f, count + 1, 3, kSeparatorRecord) != 0) return false;
    f.count = count + 1;
  }
  return true;
}

bool open_base(int b) {
  BaseFile* f = base_file(b);
  const Opened how = open_file(*f, kBaseKinds[b - kFirstPointBase]);
  if (how == Opened::failed) return false;
  if (b == kBoxBase) {
    f->count = file_records(*f);
    return true;
  }
  if (!settle_point_base(b, *f, how)) {
    fail_open(*f);
    return false;
  }
  return true;
}

void set_status(int& status, bool ok) { status = ok ? 0 : 1; }

}  // namespace

void modpiece(const int& mode) { gbpiece_cmn.mode = mode; }

BaseFile* base_file(int b) {
  if (b < kFirstPointBase || b > kBoxBase) return nullptr;
  return &gbpiece_cmn.bases[b - kFirstPointBase];
}

int file_records(const BaseFile& f) {
  const support::FbUnit* u = f.open ? support::fb_desc(f.unit) : nullptr;
  return u != nullptr && u->in_use ? u->header.count : 0;
}

bool part_exists() {
  char name[kNameLength];
  return gbpiece_cmn.part.open ||
         (expanded_name(kPartKind, name) && platform::file_exists(platform::FText(name).trimmed()));
}

bool part_open() { return gbpiece_cmn.part.open || open_part(); }

bool base_open(int b) {
  const BaseFile* f = base_file(b);
  return f != nullptr && (f->open || open_base(b));
}

bool part_writable() {
  gbpiece& g = gbpiece_cmn;
  g.mode = 3;
  if (g.part.open && g.part.fb_mode == 1) close_file(g.part);
  return part_open();
}

bool base_writable(int b) {
  BaseFile* f = base_file(b);
  if (f == nullptr) return false;
  gbpiece_cmn.mode = 3;
  if (f->open && f->fb_mode == 1) close_file(*f);
  return base_open(b);
}

int read_values(const BaseFile& f, int k, int n, float* vals) {
  if (!f.open || k < 1 || k > file_records(f)) return 1;
  int status = 0;
  support::fbreadd(f.unit, k, status);
  if (status != 0) return status;
  float got[kPartBaseValues];
  const int rc = support::fbgetrn(n, got);
  if (rc != 0) return rc;
  std::copy(got, got + n, vals);
  return 0;
}

int write_values(BaseFile& f, int k, int n, const float* vals) {
  if (!f.open || k < 1) return 1;
  int status = 0;
  support::fbwrited(f.unit, k, status);
  if (status == 0) status = support::fbputrn(n, vals);
  // The record goes out now, so that its failure is known here.
  support::FbUnit* u = support::fb_desc(f.unit);
  if (status == 0 && u != nullptr && u->pending) status = support::fb_flush(*u);
  if (status != 0) f.write_failed = true;
  return status;
}

void ouvpiece(int& status) { set_status(status, part_open()); }

void ouvbase(const int& b, int& status) { set_status(status, base_open(b)); }
void ouvvisu(int& status) { ouvbase(8, status); }
void ouvusib(int& status) { ouvbase(9, status); }
void ouvusis(int& status) { ouvbase(10, status); }
void ouvface(int& status) { ouvbase(11, status); }
void ouvdim(int& status) { ouvbase(12, status); }

void ferbase(const int& b, int& status) {
  BaseFile* f = base_file(b);
  set_status(status, f != nullptr && close_file(*f));
}
void fervisu(int& status) { ferbase(8, status); }
void ferusib(int& status) { ferbase(9, status); }
void ferusis(int& status) { ferbase(10, status); }
void ferface(int& status) { ferbase(11, status); }
void ferdim(int& status) { ferbase(12, status); }

void ferpiece() {
  close_file(gbpiece_cmn.part);
  gbpiece_cmn.last = 0;
}

void ferbases() {
  ferpiece();
  for (BaseFile& f : gbpiece_cmn.bases) close_file(f);
}

}  // namespace kvl::machining
