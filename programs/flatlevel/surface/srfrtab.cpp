/*
 * Hands out variable-sized runs of words from one fixed array and takes them back. Headers are
 * written through write_header, and link_header adds the rule that a block keeps its free or
 * in-use sign while its links change. Allocation walks the chain upwards, splits the block it
 * finds and repairs the back link of the block after it; release marks a block free and lets merge
 * absorb free neighbours. The first allocation sets the pool up, and no address counts as a block
 * before that. The free functions at the end work on the one shared pool.
 */
#include "programs/flatlevel/surface/srfrtab.h"

#include <algorithm>
#include <cstdlib>

#include "platform/shutdown.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/stops.h"
#include "programs/flatlevel/surface/version.h"

namespace kvl::flatlevel::surface {

namespace {

using platform::kConsoleUnit;

ModuleVersion g_version("@(#) srfrtab 1.4 block pool of the surface library");

const platform::Format kHeaderLine("(i4,a,2i6,a)");
const platform::Format kDataLine("(i4,a,f10.2)");

// The casts through 16 bits keep the sign of one half from spilling into the other: pack(1, -14)
// gives 0xFFF20001. Addresses up to 5000 fit a signed half with room to spare.
std::uint32_t pack(int previous, int next) {
  const auto low = static_cast<std::uint16_t>(static_cast<std::int16_t>(previous));
  const auto high = static_cast<std::uint16_t>(static_cast<std::int16_t>(next));
  return (static_cast<std::uint32_t>(high) << 16) | low;
}

int low_half(std::uint32_t w) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(w & 0xFFFFu)); }
int high_half(std::uint32_t w) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(w >> 16)); }

// Word 0 is excluded because it holds the set-up flag, not a header.
bool in_chain_range(int address) { return address >= 1 && address <= kPoolWords; }

}  // namespace

Srfrtab srfrtab;

void invalid_address(const char* routine, int address) { stop_fatal(routine, "Invalid address: %", {address}); }

void Srfrtab::set_up() {
  g_version.check();
  write_header(1, 0, kSentinel);  // free
  write_header(kSentinel, 1, 0);  // in use, last
  set_real(0, 1.0f);
}

// Insisting on a next address above the current one makes every walk climb, so it ends after a
// finite number of steps even on a damaged chain.
int Srfrtab::next_of(int address, const char* routine) const {
  int previous, next;
  read_header_abs(address, previous, next);
  if (next != 0 && (next <= address || next > kPoolWords)) invalid_address(routine, next);
  return next;
}

// On a fresh pool allocate(5) finds s = 4998 at block 1, takes 5 words, puts a free block at 7 and
// points the sentinel back to 7. The result 0 can mean failure because no block ever starts at
// word 0.
int Srfrtab::allocate(int n) {
  if (!is_set_up()) set_up();
  if (n < 0) return 0;
  int a = 1;
  int previous = 0, next = 0, s = 0;
  for (;;) {
    read_header(a, previous, next);
    if (next > 0) {
      s = next - a - 1;
      if (s >= n) break;
    }
    const int following = next_of(a, "allpil");
    if (following == 0) return 0;  // the sentinel: exhausted
    a = following;
  }
  // When the whole block is taken, rest_at equals next, so the link written below is the old one
  // and no new header is needed.
  const int taken = s - n >= kSplitRemainder ? n : s;
  const int rest_at = a + taken + 1;
  link_header(a, previous, rest_at);
  // link_header has just kept the free sign, so the block is marked in use in a separate step.
  set_state(a, 0);
  if (s - taken > 0) {
    write_header(rest_at, a, next);  // free: next is positive
    // The block after the remainder still points back to a; without this step a later merge would
    // find the two links in disagreement and stop.
    int after_previous, after_next;
    read_header(next, after_previous, after_next);
    link_header(next, rest_at, std::abs(after_next));
  }
  return a;
}

// A data word can look like a header, so only a walk from block 1 can tell. The set-up test
// matters for address 1, which the walk would otherwise accept on an untouched pool.
bool Srfrtab::is_block(int address) const {
  if (!in_chain_range(address) || !is_set_up()) return false;
  for (int h = 1; h != 0 && h <= address; h = next_of(h, "srfrtab"))
    if (h == address) return true;
  return false;
}

int Srfrtab::block_size(int address) const {
  int previous, next;
  read_header_abs(address, previous, next);
  return next > address ? next - address - 1 : 0;
}

// Releasing a block twice is harmless only while its header is still in the chain. Once a lower
// neighbour has absorbed it, the address is no longer a block and the run stops.
void Srfrtab::release(int address) {
  if (address == kSentinel || !is_block(address)) invalid_address("libpil", address);
  if (is_free(address)) return;
  set_state(address, 1);
  int previous, next;
  read_header_abs(address, previous, next);
  // The sentinel never counts as free, so the last real block is not merged with it. The value of
  // previous stays valid after this merge, which changes only the next link of the lower block.
  if (is_free(next)) merge(address, next);
  if (previous != 0 && is_free(previous)) merge(address, previous);
}

// Blocks 1 (next 7) and 7 (next 13) become block 1 with next 13: 5 + 5 data words and the freed
// header make 11. The states are not compared; the lower block's sign decides.
void Srfrtab::merge(int p, int q) {
  if (p == q) return;
  for (const int a : {p, q})
    if (a < 1 || a >= kSentinel) invalid_address("catblc", a);
  const int l = std::min(p, q);
  const int h = std::max(p, q);
  int l_previous, l_next, h_previous, h_next;
  read_header_abs(l, l_previous, l_next);
  read_header_abs(h, h_previous, h_next);
  if (l_next != h || h_previous != l) {
    (void)platform::write_list(kConsoleUnit, "CATBLC - blocs ", p, q, " non-contiguous");
    platform::exit_process(1);
  }
  int after_previous, after_next;
  read_header(h_next, after_previous, after_next);
  link_header(h_next, l, std::abs(after_next));
  link_header(l, l_previous, h_next);
}

void Srfrtab::write_header(int address, int previous, int next) {
  if (!in_chain_range(address)) invalid_address("srfrtab", address);
  words[static_cast<std::size_t>(address)] = pack(previous, next);
}

// The state is read before the word is overwritten, so the address must already hold a header. The
// sentinel's next of 0 has no sign and stays 0.
void Srfrtab::link_header(int address, int previous, int next) {
  const bool free = is_free(address);
  const int magnitude = std::abs(next);
  write_header(address, previous, free ? magnitude : -magnitude);
}

void Srfrtab::read_header(int address, int& previous, int& next) const {
  if (!in_chain_range(address)) invalid_address("srfrtab", address);
  const std::uint32_t w = words[static_cast<std::size_t>(address)];
  previous = low_half(w);
  next = high_half(w);
}

void Srfrtab::read_header_abs(int address, int& previous, int& next) const {
  read_header(address, previous, next);
  previous = std::abs(previous);
  next = std::abs(next);
}

bool Srfrtab::is_free(int address) const {
  int previous, next;
  read_header(address, previous, next);
  return next > 0;
}

void Srfrtab::set_state(int address, int flag) {
  int previous, next;
  read_header(address, previous, next);
  const int magnitude = std::abs(next);
  write_header(address, previous, flag != 0 ? magnitude : -magnitude);
}

void Srfrtab::dump_header_line(int address) const {
  int previous, next;
  read_header_abs(address, previous, next);
  (void)platform::write_formatted(kConsoleUnit, kHeaderLine, address, " :", previous, next,
                                  is_free(address) ? " " : "*");
}

void Srfrtab::dump_data_lines(int address) const {
  if (is_free(address)) return;
  const int size = block_size(address);
  for (int k = 1; k <= size; ++k)
    (void)platform::write_formatted(kConsoleUnit, kDataLine, address + k, " :", real(address + k));
}

void Srfrtab::dump(platform::CFText label) const {
  const bool headers_only = label.len > 0 && label.data[0] == '*';
  (void)platform::write_list(kConsoleUnit, "Pile ", label, " :");
  // The sentinel is printed too, since the walk ends only after its next of 0 has been read.
  for (int h = 1; h != 0; h = next_of(h, "dmppil")) {
    if (!headers_only) (void)platform::write_list(kConsoleUnit, "************");
    dump_header_line(h);
    if (!headers_only) dump_data_lines(h);
  }
  (void)platform::write_list(kConsoleUnit, "Fin de pile");
}

void Srfrtab::dump_block(int address) const {
  if (!in_chain_range(address)) invalid_address("dmpblc", address);
  dump_header_line(address);
  dump_data_lines(address);
}

void inipil() { srfrtab.set_up(); }
void allpil(const int& n, int& address) { address = srfrtab.allocate(n); }
void libpil(const int& address) { srfrtab.release(address); }
void catblc(const int& p, const int& q) { srfrtab.merge(p, q); }
void dmppil(platform::CFText label) { srfrtab.dump(label); }
void dump_headers() { srfrtab.dump(platform::ftext("* dbx")); }
void full_dump() { srfrtab.dump(platform::ftext("dbx")); }
void dmpblc(const int& address) { srfrtab.dump_block(address); }

}  // namespace kvl::flatlevel::surface
