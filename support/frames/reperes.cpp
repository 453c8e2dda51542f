#include "support/frames/reperes.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/status.h"
#include "support/environment/fsearch.h"
#include "support/core/handlers.h"
#include "support/frames/matrix.h"
#include "support/core/scan.h"
#include "support/frames/zonekinds.h"

namespace kvl::support {
namespace {

constexpr int kInUse = 1;
constexpr int kLoaded = 2;
constexpr int kForwardIdentity = 4;
constexpr int kComposedIdentity = 8;

constexpr int kNameSize = 128;       // 127 characters and the NUL
constexpr int kLineBuffer = 128;     // frame file lines: at most 127 characters
constexpr int kPathBuffer = 128;     // expanded names
constexpr int kFrameFileLines = 9;   // the title and two 4x4 matrices

constexpr const char* kCad = "CAD";
constexpr const char* kCao = "CAO";
constexpr const char* kMachine = "MACHINE";

struct FrameSlot {
  char name[kNameSize] = {};
  int flags = 0;
  float forward[16];
  float inverse[16];
  float composed[16];
  float composed_inverse[16];
};

// The frame table; slot numbers 1 to 8 are indexes 0 to 7.
struct FrameTable {
  FrameSlot slots[kFrameSlots];

  FrameTable() {
    for (auto& s : slots) {
      mat_identity(s.forward);
      mat_identity(s.inverse);
      mat_identity(s.composed);
      mat_identity(s.composed_inverse);
    }
    std::strcpy(slots[0].name, kCad);
    slots[0].flags = kInUse | kLoaded | kForwardIdentity;
  }
  FrameSlot& at(int slot) { return slots[slot - 1]; }
};

FrameTable& table() {
  static FrameTable t;
  return t;
}

bool valid_slot(int slot) { return slot >= 1 && slot <= kFrameSlots; }
bool loaded(int slot) { return (table().at(slot).flags & kLoaded) != 0; }

void set_name(FrameSlot& s, std::string_view name) {
  const std::size_t n = name.size() < kNameSize - 1 ? name.size() : kNameSize - 1;
  std::memcpy(s.name, name.data(), n);
  s.name[n] = '\0';
}

bool is_identity(const float* m) {
  float id[16];
  mat_identity(id);
  return mat_equal(m, id) == 1;
}

void set_flag(FrameSlot& s, int flag, bool on) {
  if (on)
    s.flags |= flag;
  else
    s.flags &= ~flag;
}

void report(const char* what, const char* path) {
  const std::string text = std::string(what) + " " + path;
  error_handler(text.c_str());
}

// One form of a frame file: after the title, `count` lines of `count`
// values for the columns of F's upper-left block, then as many for I's.
bool parse_form(const std::string* lines, int count, float* forward, float* inverse) {
  mat_identity(forward);
  mat_identity(inverse);
  for (int m = 0; m < 2; ++m) {
    float* target = m == 0 ? forward : inverse;
    for (int column = 0; column < count; ++column) {
      float v[4];
      if (scan_floats(lines[1 + m * count + column], v, count) != count) return false;
      for (int row = 0; row < count; ++row) target[4 * row + column] = v[row];
    }
  }
  return true;
}

// Reads a frame file into the slot (flags and matrices); 0 or -1.
int read_frame_file(FrameSlot& s, const char* path) {
  s.flags &= ~kLoaded;
  if (!platform::file_exists(path)) return -1;
  platform::Stream in;
  if (!in.open(path, platform::OpenMode::read)) {
    report("cannot open", path);
    return -1;
  }
  std::string lines[kFrameFileLines];
  for (auto& line : lines)
    if (!read_line_piece(in, line, kLineBuffer)) break;
  in.close();
  float forward[16], inverse[16];
  if (!parse_form(lines, 4, forward, inverse) && !parse_form(lines, 3, forward, inverse)) {
    report("read error", path);
    return -1;
  }
  mat_copy(s.forward, forward);
  mat_copy(s.inverse, inverse);
  s.flags |= kLoaded;
  set_flag(s, kForwardIdentity, is_identity(s.forward));
  return 0;
}

void set_identity(FrameSlot& s, std::string_view name) {
  mat_identity(s.forward);
  mat_identity(s.inverse);
  s.flags |= kInUse | kLoaded | kForwardIdentity;
  set_name(s, name);
}

// The path of the machine frame file; empty when it cannot be formed.
std::string machine_path() {
  char path[kPathBuffer];
  if (zone_file_name(path, kKindKorvelAxisSystem, nullptr, kPathBuffer) != 0) return {};
  return path;
}

// Loads the machine frame into a slot: the file of kind 1022, or the
// identity when it does not exist, named "MACHINE" or, for the automatic
// load, by the file's path.
int load_machine(FrameSlot& s, bool named_by_path) {
  const std::string path = machine_path();
  if (path.empty() || !platform::file_exists(path)) {
    set_identity(s, named_by_path ? std::string_view(path) : std::string_view(kMachine));
    return 0;
  }
  if (read_frame_file(s, path.c_str()) != 0) return -1;
  s.flags |= kInUse;
  set_name(s, kMachine);
  return 0;
}

void compose(int slot) {
  FrameSlot& s = table().at(slot);
  const FrameSlot& calcul = table().at(kSlotCalcul);
  mat_mult(s.forward, calcul.inverse, s.composed);
  mat_mult(calcul.forward, s.inverse, s.composed_inverse);
  set_flag(s, kComposedIdentity, is_identity(s.composed));
}

// Composition after a load: loading CALCUL recomputes every loaded slot,
// from slot 8 down; any other slot is composed when CALCUL is loaded.
void compose_after_load(int slot) {
  if (slot == kSlotCalcul) {
    for (int k = kFrameSlots; k >= 1; --k)
      if (loaded(k)) compose(k);
  } else if (loaded(kSlotCalcul)) {
    compose(slot);
  }
}

// The common end of every load: the machine frame on first need, then the
// composition.
void finish_load(int slot) {
  if (slot != kSlotMachine && !loaded(kSlotMachine)) {
    if (load_machine(table().at(kSlotMachine), true) == 0 && loaded(kSlotCalcul)) compose(kSlotMachine);
  }
  compose_after_load(slot);
}

// The load without its end: 0 or -1.
int load_only(int slot, const char* name) {
  FrameSlot& s = table().at(slot);
  if (std::strcmp(name, kCad) == 0 || std::strcmp(name, kCao) == 0) {
    set_identity(s, kCad);
    return 0;
  }
  if (std::strcmp(name, kMachine) == 0) return load_machine(s, false);
  if (read_frame_file(s, name) != 0) return -1;
  s.flags |= kInUse;
  set_name(s, name);
  return 0;
}

void scale_slot(int slot, float scale) {
  FrameSlot& s = table().at(slot);
  float by[16], by_inverse[16];
  mat_identity(by);
  mat_identity(by_inverse);
  const float inverse_scale = 1.0f / scale;
  for (int k = 0; k < 3; ++k) {
    by[5 * k] = scale;
    by_inverse[5 * k] = inverse_scale;
  }
  mat_mult(s.inverse, by, s.inverse);
  mat_mult(by_inverse, s.forward, s.forward);
  set_flag(s, kForwardIdentity, is_identity(s.forward));
}

// Which matrix a transform uses.
enum class Direction { to_calcul, from_calcul };

// Copies n triples and transforms the copies; points take the translation.
int transform(int slot, int n, const float* in, float* out, Direction direction, bool points) {
  if (n > 0 && in != out) std::memmove(out, in, static_cast<std::size_t>(n) * 3 * sizeof(float));
  if (!valid_slot(slot) || !loaded(slot) || !loaded(kSlotCalcul)) return -1;
  const FrameSlot& s = table().at(slot);
  if ((s.flags & kComposedIdentity) != 0) return 0;
  const float* m = direction == Direction::to_calcul ? s.composed : s.composed_inverse;
  for (int k = 0; k < n; ++k) {
    float* p = out + 3 * k;
    if (!(p[0] < kFrameMarkerX)) continue;
    if (points)
      mat_apply_point(p, m, p);
    else
      mat_apply_vector(p, m, p);
  }
  return 0;
}

// The slot rules of the loading entries: false when nothing is to be done
// (slot 1, or no free slot, with the status then set).
bool take_slot(int& slot, int& status) {
  if (slot == kSlotCad) return false;
  if (slot == 0) {
    for (int k = kFirstUserSlot; k <= kFrameSlots; ++k) {
      if ((table().at(k).flags & kInUse) == 0) {
        slot = k;
        return true;
      }
    }
    status = -1;
    return false;
  }
  return true;
}

std::string trimmed(platform::CFText name) { return std::string(name.trimmed()); }

// The frame-name rule of frame_select: the built-in names stand as they
// are, any other name is expanded and searched for as a file name.
int frame_file_name(platform::CFText text, std::string& name) {
  name = trimmed(text);
  if (name == kCad || name == kCao || name == kMachine) return 0;
  char buffer[kPathBuffer];
  if (name.size() >= kPathBuffer) return platform::kNameTooLong;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  const int status = fornom_c(buffer, kPathBuffer);
  if (status != 0) return status;
  name.assign(buffer, static_cast<std::size_t>(
                          platform::trimmed_length(buffer, static_cast<int>(std::strlen(buffer)))));
  return 0;
}

}  // namespace

int frame_load(int slot, const char* name) {
  if (!valid_slot(slot) || name == nullptr) return -1;
  if (load_only(slot, name) != 0) return -1;
  finish_load(slot);
  return 0;
}

int frame_load_scaled(int slot, float scale, const char* name) {
  if (!valid_slot(slot) || name == nullptr || scale == 0.0f || !std::isfinite(scale)) return -1;
  if (load_only(slot, name) != 0) return -1;
  scale_slot(slot, scale);
  finish_load(slot);
  return 0;
}

int frame_set_matrices(int slot, const float* forward, const float* inverse) {
  if (!valid_slot(slot) || forward == nullptr || inverse == nullptr) return -1;
  FrameSlot& s = table().at(slot);
  mat_copy(s.forward, forward);
  mat_copy(s.inverse, inverse);
  s.flags |= kInUse | kLoaded;
  set_flag(s, kForwardIdentity, is_identity(s.forward));
  compose_after_load(slot);
  return 0;
}

int frame_matrix_get(int slot, float* m) {
  if (!valid_slot(slot) || !loaded(slot) || !loaded(kSlotCalcul)) {
    mat_identity(m);
    return -1;
  }
  mat_copy(m, table().at(slot).composed);
  return 0;
}

int frame_inverse_get(int slot, float* m) {
  if (!valid_slot(slot) || !loaded(slot) || !loaded(kSlotCalcul)) {
    mat_identity(m);
    return -1;
  }
  mat_copy(m, table().at(slot).composed_inverse);
  return 0;
}

void lirep(int& slot, platform::CFText name, int& status) {
  if (!take_slot(slot, status)) return;
  status = frame_load(slot, trimmed(name).c_str());
}

void lirep_scaled(int& slot, const float& scale, platform::CFText name, int& status) {
  if (!take_slot(slot, status)) return;
  status = frame_load_scaled(slot, scale, trimmed(name).c_str());
}

void frame_select_unscaled(int& slot, platform::CFText name, int& status) {
  if (!take_slot(slot, status)) return;
  std::string file;
  const int expanded = frame_file_name(name, file);
  status = expanded != 0 ? expanded : frame_load(slot, file.c_str());
}

void frame_select(int& slot, const float& scale, platform::CFText name, int& status) {
  if (!take_slot(slot, status)) return;
  std::string file;
  const int expanded = frame_file_name(name, file);
  status = expanded != 0 ? expanded : frame_load_scaled(slot, scale, file.c_str());
}

void frame_matrix_get(const int& slot, float* m, int& status) { status = frame_matrix_get(slot, m); }
void frame_inverse_get(const int& slot, float* m, int& status) { status = frame_inverse_get(slot, m); }

void frame_point(const int& slot, const float* in, float* out, int& status) {
  status = transform(slot, 1, in, out, Direction::to_calcul, true);
}
void frame_point_inv(const int& slot, const float* in, float* out, int& status) {
  status = transform(slot, 1, in, out, Direction::from_calcul, true);
}
void frame_vector(const int& slot, const float* in, float* out, int& status) {
  status = transform(slot, 1, in, out, Direction::to_calcul, false);
}
void frame_vector_inv(const int& slot, const float* in, float* out, int& status) {
  status = transform(slot, 1, in, out, Direction::from_calcul, false);
}
void frame_points(const int& slot, const int& n, const float* in, float* out, int& status) {
  status = transform(slot, n, in, out, Direction::to_calcul, true);
}
void frame_points_inv(const int& slot, const int& n, const float* in, float* out, int& status) {
  status = transform(slot, n, in, out, Direction::from_calcul, true);
}
void frame_vectors(const int& slot, const int& n, const float* in, float* out, int& status) {
  status = transform(slot, n, in, out, Direction::to_calcul, false);
}
void frame_vectors_inv(const int& slot, const int& n, const float* in, float* out, int& status) {
  status = transform(slot, n, in, out, Direction::from_calcul, false);
}

}  // namespace kvl::support
