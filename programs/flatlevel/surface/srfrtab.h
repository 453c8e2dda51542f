// The block pool of the surface library (the shared area srfrtab.cmn): one
// array of 5001 32-bit words handed out in variable-sized blocks by a
// first-fit allocator whose release merges free neighbours ("Pile" in the
// dump texts).
//
// Layout: word 0 is the set-up flag (the float 0.0 until the pool is set up,
// 1.0 afterwards). Words 1 to 5000 form a chain of blocks; a block is one
// header word followed by its data words, and its address is the index of
// its header. A header holds two signed 16-bit halves: the low half the
// previous block's address (0 for the first), the high half the next
// block's address, positive when the block is free and negative when it is
// in use (0 marks the last block). The size of the block at h is
// |next| - h - 1 data words. Fresh layout: block 1 free from 1 to 5000,
// block 5000 a permanent in-use sentinel without data words; 4998 words are
// free. Data words are read as floats (std::bit_cast of the word).
//
// Guarantees: no operation reads or writes outside words 0 to 5000. An
// address given to the release or the merge must be the header of a block of
// the chain other than the sentinel; anything else stops the run through
// fatal with "Invalid address: %". A negative request returns address 0 and
// changes nothing. The chain walks stop the run when a header points
// backwards or past the pool (only a caller's raw header write can do that).
//
// The pool is an object, so that tests can build fresh ones; the entry
// points of the library work on the one process-wide instance `srfrtab`,
// which is set up on its first allocation and never reset.
//
// Unnamed operations of the pool, by their plain names: write_header,
// link_header, read_header, read_header_abs, is_free, set_state,
// dump_headers (the dump labelled "* dbx") and full_dump (labelled "dbx").
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "platform/text.h"

namespace kvl::flatlevel::surface {

inline constexpr int kPoolWords = 5000;        // words 1 to 5000 hold the chain
inline constexpr int kSentinel = kPoolWords;   // the permanent last block
inline constexpr int kFreeWords = kPoolWords - 2;  // data words of a fresh pool
inline constexpr int kSplitRemainder = 4;      // a remainder below this goes with the block

class Srfrtab {
 public:
  // The raw words; word 0 is the set-up flag.
  std::array<std::uint32_t, kPoolWords + 1> words{};

  // inipil: the fresh layout and the set-up flag.
  void set_up();
  bool is_set_up() const { return real(0) != 0.0f; }
  // allpil: first-fit allocation of n data words; 0 when no free block is
  // large enough or n is negative. Sets the pool up first when needed.
  int allocate(int n);
  // libpil: frees the block and merges it with free neighbours; a free
  // block is left as it is.
  void release(int address);
  // catblc: merges two neighbouring blocks into the lower one, keeping its
  // state flag. Blocks that are not neighbours: the line "CATBLC - blocs "
  // p q " non-contiguous" and a stop.
  void merge(int p, int q);

  void write_header(int address, int previous, int next);
  // Writes previous and next keeping the block's state flag.
  void link_header(int address, int previous, int next);
  // Both halves with their signs.
  void read_header(int address, int& previous, int& next) const;
  // Their magnitudes.
  void read_header_abs(int address, int& previous, int& next) const;
  bool is_free(int address) const;
  // flag non-zero: free; zero: in use.
  void set_state(int address, int flag);

  // True when the address is the header of a block of the chain.
  bool is_block(int address) const;
  // Data words of the block at a header (0 for the sentinel).
  int block_size(int address) const;

  // dmppil: the chain on standard output under the title "Pile " label " :";
  // a label beginning with "*" shows the headers only.
  void dump(platform::CFText label) const;
  // dmpblc: one header line and, for a block in use, its data words.
  void dump_block(int address) const;

  float real(int index) const { return std::bit_cast<float>(words[static_cast<std::size_t>(index)]); }
  void set_real(int index, float v) { words[static_cast<std::size_t>(index)] = std::bit_cast<std::uint32_t>(v); }

 private:
  // The next block of a chain walk, checked to lie past `address` and
  // within the pool (the sentinel's 0 is passed through).
  int next_of(int address, const char* routine) const;
  void dump_header_line(int address) const;
  void dump_data_lines(int address) const;
};

// The library's one pool.
extern Srfrtab srfrtab;

// Stops the run through fatal: "Invalid address: %".
[[noreturn]] void invalid_address(const char* routine, int address);

// Entry points on the library's pool.
void inipil();
void allpil(const int& n, int& address);
void libpil(const int& address);
void catblc(const int& p, const int& q);
void dmppil(platform::CFText label);
void dump_headers();
void full_dump();
void dmpblc(const int& address);

}  // namespace kvl::flatlevel::surface
