/*
 * Allocates, checks, releases, writes and reads back the typed blocks that live as floats in the
 * shared pool srfrtab. Accessors check address and word number before touching the pool, and
 * referenced_block turns a stored offset into a checked address. libblc starts a release: it picks
 * the route by type, frees the curves a block refers to and then the block itself, through lbcsmp
 * and lbccmp. write_block puts out a type record and a data record; the caller of libloc reads the
 * first and passes its type on for the second.
 */
#include "programs/flatlevel/surface/srfblall.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "platform/saturate.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/stops.h"
#include "programs/flatlevel/surface/version.h"

namespace kvl::flatlevel::surface {

namespace {

ModuleVersion g_version("@(#) srfblall 2.1 typed blocks of the surface model");

// A block needs at least its type word at h + 1, so h can be at most one below the pool size.
constexpr int kLastBlock = kPoolWords - 1;  // the highest address a data block can have
constexpr int kCompositeHead = 4;           // words before the first triple
constexpr int kTriple = 3;

// The block of a curve referred to by a surface, released by its own type.
void release_curve(int curve) {
  if (btbtyp(curve) == kComposite)
    lbccmp(curve);
  else
    lbcsmp(curve);
}

// Tests the range only; libblc and libloc also ask the pool whether a block starts at the address.
void check_address(int h, const char* routine) {
  if (h < 1 || h > kLastBlock) invalid_address(routine, h);
}

// The data words of a block as a list-directed read must take them.
int stored_size(int type, int h, const char* routine) {
  if (type == kComposite) return composite_size(block_int(h, 4, routine));
  const int size = fixed_size(type);
  if (size == 0) stop_fatal(routine, "type % unknown @%", {type, h});
  return size;
}

}  // namespace

int fixed_size(int type) {
  switch (type) {
    case kRevolution: return 41;
    case kRuled: return 10;
    case kArc: return 8;
    case kSegment: return 9;
    case kFrame: return 13;
    default: return 0;
  }
}

int composite_size(int n) {
  // The product is formed in 64 bits: n = 1 << 30 gives 3221225476, which is cut to INT32_MAX and
  // so fails the later comparison with a block's size.
  const std::int64_t size = std::int64_t{kTriple} * n + kCompositeHead;
  return size > INT32_MAX ? INT32_MAX : size < INT32_MIN ? INT32_MIN : static_cast<int>(size);
}

float block_word(int h, int k, const char* routine) {
  check_address(h, routine);
  // Comparing k with kPoolWords - h avoids an overflow in h + k. At h = 4990 only 10 words remain,
  // so k = 41 stops, and the message names h. Reading allows k = 0, the pool word at h itself;
  // writing starts at 1.
  if (k < 0 || k > kPoolWords - h) invalid_address(routine, h);
  return srfrtab.real(h + k);
}

void set_block_word(int h, int k, float v, const char* routine) {
  check_address(h, routine);
  if (k < 1 || k > kPoolWords - h) invalid_address(routine, h);
  srfrtab.set_real(h + k, v);
}

int block_int(int h, int k, const char* routine) { return platform::saturating_int(block_word(h, k, routine)); }

int referenced_block(int h, int reference, const char* routine) {
  // The reference may be a saturated integer, so the sum needs 64 bits; the clamp below only makes
  // it fit the message.
  const std::int64_t target = std::int64_t{h} + reference;
  if (target < 1 || target > kLastBlock)
    invalid_address(routine, static_cast<int>(std::clamp<std::int64_t>(target, INT32_MIN, INT32_MAX)));
  return static_cast<int>(target);
}

void alltyp(const int& type, int& address) {
  g_version.check();
  const int size = fixed_size(type);
  if (size == 0) stop_fatal("alltyp", "Type % has no fixed size", {type});
  address = srfrtab.allocate(size);
  if (address == 0) stop_fatal("alltyp", "Not enough memory for type % (%)", {type, size});
  srfrtab.set_real(address + 1, static_cast<float>(type));
}

void libblc(const int& address) {
  const int p = address;
  if (p == kSentinel || !srfrtab.is_block(p)) invalid_address("libblc", p);
  if (srfrtab.is_free(p)) return;
  const int type = btbtyp(p);
  switch (type) {
    case kRevolution: {
      // References must be read and followed before the block itself is released, as its words are
      // needed to find the curves.
      const int reference = block_int(p, 41, "libblc");
      if (reference > 0) release_curve(referenced_block(p, reference, "libblc"));
      break;
    }
    case kRuled:
      for (const int k : {7, 8}) {
        const int reference = block_int(p, k, "libblc");
        if (reference > 0) release_curve(referenced_block(p, reference, "libblc"));
      }
      break;
    case kArc:
    // These routes return because lbcsmp and lbccmp release p themselves; going on to the release
    // at the end would free it twice.
    case kSegment: lbcsmp(p); return;  // a segment is released like the arc, not refused
    case kComposite: lbccmp(p); return;
    case kFrame: break;
    default: stop_fatal("libblc", "type % unknown @%", {type, p});
  }
  srfrtab.release(p);
}

void lbcsmp(const int& address) {
  const int p = address;
  const int type = btbtyp(p);
  if (type == kArc) {
    const int frame = block_int(p, 8, "lbcsmp");
    // Any nonzero reference is followed, negative ones too: here a negative offset is a frame at a
    // lower address, not a table curve.
    if (frame != 0) srfrtab.release(referenced_block(p, frame, "lbcsmp"));
  } else if (type != kSegment) {
    stop_fatal("lbcsmp", "Unknown simple curve type: %", {type});
  }
  srfrtab.release(p);
}

void lbccmp(const int& address) {
  const int p = address;
  const int n = block_int(p, 4, "lbccmp");
  for (int k = 0; k < n; ++k) {
    // The reference words are 5, 8, 11 and so on. A count too large for the pool ends in the
    // address check of block_int, and a count of 0 or less releases just the composite.
    const int reference = block_int(p, kCompositeHead + 1 + kTriple * k, "lbccmp");
    if (reference <= 0) continue;  // a table curve owns no block
    const int component = referenced_block(p, reference, "lbccmp");
    if (btbtyp(component) == kComposite)
      stop_fatal("lbccmp", "Composite curve @% in a composite curve @%", {component, p});
    lbcsmp(component);
  }
  srfrtab.release(p);
}

int btbtyp(const int& address) {
  check_address(address, "btbtyp");
  return platform::saturating_int(srfrtab.real(address + 1));
}

void chktpb(const int& block, const int& expected) {
  const int type = btbtyp(block);
  if (type != expected) stop_fatal("chktpb", "Bloc type % <> %", {type, expected});
}

int write_block(int unit, int address) {
  check_address(address, "write_block");
  const int type = btbtyp(address);
  const int size = stored_size(type, address, "write_block");
  // The size may come from a stored count, so it is held against the real block before copying; a
  // count of -2 gives size -2 and stops.
  if (size < 1 || size > srfrtab.block_size(address))
    stop_fatal("write_block", "Block @% too small for % words", {address, size});
  std::array<float, kPoolWords> values;
  for (int k = 1; k <= size; ++k) values[static_cast<std::size_t>(k - 1)] = srfrtab.real(address + k);
  if (const int st = platform::write_list(unit, type); st != platform::kOk) return st;
  return platform::write_list(unit, std::span<const float>(values.data(), static_cast<std::size_t>(size)));
}

void libloc(const int& unit, const int& address, const int& expected) {
  const int h = address;
  if (h >= kSentinel || !srfrtab.is_block(h)) invalid_address("libloc", h);
  int size = 0;
  if (expected == kComposite) {
    // The count must be known before the full length can be read. The four head words are read
    // first, then the unit steps back so that the second read takes the same record from its
    // start.
    std::array<float, 4> head{};
    if (platform::read_list(unit, std::span<float>(head)) != platform::kOk)
      stop_fatal("libloc", "erreur de lecture de % reels", {4});
    const int n = platform::saturating_int(head[3]);
    if (n < 1) stop_fatal("libloc", "Composite block @% with % components", {h, n});
    (void)platform::unit_backspace(unit);
    size = composite_size(n);
  } else {
    size = fixed_size(expected);
    if (size == 0) stop_fatal("libloc", "type % unknown @%", {expected, h});
  }
  // This bound also keeps the read within the values array. For a composite with 2 components, 3 *
  // 2 + 4 = 10 words are needed, so a block of 9 stops here.
  if (size > srfrtab.block_size(h)) stop_fatal("libloc", "Block @% too small for % words", {h, size});
  std::array<float, kPoolWords> values;
  if (platform::read_list(unit, std::span<float>(values.data(), static_cast<std::size_t>(size))) != platform::kOk)
    stop_fatal("libloc", "erreur de lecture de % reels", {size});
  for (int k = 1; k <= size; ++k) srfrtab.set_real(h + k, values[static_cast<std::size_t>(k - 1)]);
  // The type is word 1 of the data just stored, so a mismatch is found only after the block has
  // been overwritten; the stop then ends the run.
  const int read = btbtyp(h);
  if (read != expected) stop_fatal("libloc", "Expected type %, read %", {expected, read});
}

}  // namespace kvl::flatlevel::surface
