// Typed blocks of the surface model in the block pool (srfrtab.h).
//
// Word k of the block at address h is pool word h + k; word 1 holds the
// type code as a float. A block refers to another one by the other's
// address minus its own, stored as a float (0: none); in surface blocks a
// reference of 0 or less names a curve of the curve tables instead, whose
// type is the negative of the stored value.
//
//   type  meaning                          data words
//   11    surface of revolution            41
//   13    ruled surface between two curves 10
//   14    circular arc in a placed frame   8
//   15    composite curve                  3 * components + 4
//   27    straight segment                 9
//   40    placement frame (3 x 4 matrix)   13
//
// Layouts (word numbers): 11: 2 caller's value, 3-4 range of the generating
// curve, 5-6 two values kept as read, 7-9 axis point, 10-12 unit axis,
// 13-15 reference point, 16-27 to-axis matrix, 28-39 from-axis matrix, 40
// curve type (pool type or negative table type), 41 curve reference.
// 13: 2 caller's value, 3-4 and 5-6 the ranges used on curves 1 and 2, 7
// and 8 their references, 9 and 10 two integers kept as read. 14: 2-3 angle
// range, 4 radius, 5-7 centre, 8 reference of its frame block (0: none).
// 15: 2 start parameter 0, 3 end parameter, 4 component count n, then n
// triples (reference or negative table type, component type, composite
// parameter at the component's end). 27: 2-3 range, 4-6 start, 7-9 end.
// 40: a 3 x 4 matrix column by column, words 2-4, 5-7, 8-10, translation
// 11-13, mapping p to (m1 px + m4 py + m7 pz + m10, ...).
//
// Guarantees: every access through an address, or through a reference or
// count read from a block or a file, is checked: the block lies in 1 to
// 4999 and no word past 5000 is read or written ("Invalid address: %"
// otherwise); stored words that become integers (types, counts,
// references) saturate. libloc checks that what it reads fits the block
// before it stores anything.
//
// The block write (write_block) has no name of its own; it returns the
// status of the platform's write.
#pragma once

#include "programs/flatlevel/surface/srfrtab.h"

namespace kvl::flatlevel::surface {

inline constexpr int kRevolution = 11;
inline constexpr int kRuled = 13;
inline constexpr int kArc = 14;
inline constexpr int kComposite = 15;
inline constexpr int kSegment = 27;
inline constexpr int kFrame = 40;

// Data words of a block of fixed size; 0 for type 15 and unknown types.
int fixed_size(int type);
// 3 n + 4, computed without overflow (saturated).
int composite_size(int n);

// Word k of the block at h, checked (routine names the stop).
float block_word(int h, int k, const char* routine = "srfblall");
void set_block_word(int h, int k, float v, const char* routine = "srfblall");
// Word k as an integer (saturated).
int block_int(int h, int k, const char* routine = "srfblall");
// The block at h + reference, checked to lie in 1 to 4999.
int referenced_block(int h, int reference, const char* routine = "srfblall");

// Allocates a block of the type's size and writes the type into word 1.
// Type 15 (sized by its count) and unknown types stop with "Type % has no
// fixed size"; an exhausted pool with "Not enough memory for type % (%)".
void alltyp(const int& type, int& address);
// Releases a surface or curve block with the blocks it refers to; nothing
// when the block is already free.
void libblc(const int& address);
// Releases a simple curve (14 with its frame, 27).
void lbcsmp(const int& address);
// Releases a composite curve and its pool components.
void lbccmp(const int& address);
// The type code in word 1 (saturated).
int btbtyp(const int& address);
// Stops with "Bloc type % <> %" when the block's type is not `expected`.
void chktpb(const int& block, const int& expected);
// Two list-directed records on the unit: the type, then all data words.
int write_block(int unit, int address);
// Reads the data record of a written block into the block at the address
// and checks its type ("Expected type %, read %").
void libloc(const int& unit, const int& address, const int& expected);

}  // namespace kvl::flatlevel::surface
