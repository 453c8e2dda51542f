// The dimension and result bases of the part model that the tool height
// queries drop the tool on: $KVLZONE/base.dim (direct fb file, 15 reals a
// record) and $KVLZONE/base.res (direct fb file, one real a record). Both
// are written by a module outside this system and only read here.
//
// base.dim record 1: value 1 = the last item record (truncated). Records 2 to
// the last, one item each:
//   1, 12  first base.res record of the item's point lists (two-part)
//   2, 13  end record: the record just after the item's last list (two-part)
//   3..8   box xmin, xmax, ymin, ymax, zmin, zmax (part frame)
//   9      allowance, multiplied by the unit scale factor s when read
//   10     an integer for the caller
//   11     the item's entity record in basepart.bas
// Integers are truncated toward zero (saturating); two-part numbers as in
// partbase.h. An item whose entity's state is not 1 is disabled: its first
// record reads as 0, and every user skips it. An entity that cannot be read
// (no part base, a record below 10 or beyond the part base's last) leaves
// the item enabled: dropping a face would let the tool cut into it.
//
// base.res: an item's point lists back to back; one list is n (truncated),
// the normal nx, ny, nz of its plane, then n points x, y, z. Points with
// every coordinate above 90000 separate the loops of a list.
//
// Items 2 to 10000 and values 1 to 1500000 (up to what the files hold) are
// kept in memory; the rest is read from the files at each use. Readers stop
// at the file's record count as well as at the counts the records name.
#pragma once

namespace kvl::machining {

inline constexpr int kMemoryItems = 10000;
inline constexpr int kMemoryValues = 1500000;
inline constexpr float kHeightTolerance = 0.06f;

// One item as kept in memory.
struct DimItem {
  float box[6];     // values 3 to 8, as stored
  float allowance;  // value 9, as stored
  int first;        // 0 when disabled
  int end;
  int value10;
  int entity;
};

// The in-memory copy shared with the tool height queries.
struct basecmn {
  int count = 0;  // last item record; 0 when no model is loaded
  int dim_unit = 0;  // fb units of base.dim and base.res (0: not open)
  int res_unit = 0;
  float h = kHeightTolerance;  // height tolerance of the queries
  float s = 1.0f;              // unit scale factor
  int loaded_values = 0;       // values of base.res held in memory
  int generation = 0;          // counts the loads, for copies derived from the model
  DimItem items[kMemoryItems + 1];  // items[k] for k = 2 to 10000
  float values[kMemoryValues + 1];  // values[k] for k = 1 to 1500000
};
extern basecmn basecmn_cmn;

// Loads both bases; flag 0 on success, 1 when a base is missing or cannot be
// read, or base.dim holds no item (the item count is then 0). Both open on
// free fb units whatever units are passed.
void libase(const int& dim_unit, const int& res_unit, int& flag);
// Item k: first and end records, box, allowance (times s), value 10 and the
// entity record. An item out of range, or one that cannot be read, has first
// record 0.
void lidim(const int& k, int& first, int& end, float& xmin, float& xmax, float& ymin, float& ymax,
           float& zmin, float& zmax, float& allowance, int& value10, int& entity);
// The point list at `position` into points (x, y, z each, room for
// `capacity` points) and its plane normal into header; position moves past
// it. A count below 0 or above the capacity, or a list that cannot be read
// whole, gives n = -1 and moves position past every item's end.
void lipoints(float* points, const int& capacity, int& n, int& position, float* header);
// Value k of base.res (0 when it cannot be read), and the same truncated.
void lirres(float& value, const int& k);
void lirint(int& value, const int& k);

// Value k of base.res: false when k is not a record of the file or it cannot
// be read.
bool read_result_value(int k, float& value);

}  // namespace kvl::machining
