// Test seams of the z-map engine, which stands on the standard library alone
// and so has its own: failing writes on the files it writes and failing
// allocations of its grids and meshes. Nothing in the product sets them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvl::zmap {

// The budget counts the bytes that writes to matching files may still take;
// a write past it is cut short and fails. With fail_close the close of a
// matching file fails (a full disk seen at close). Files whose names end with
// `name_suffix` match (all when it is empty); files opened after the call.
struct WriteFaults {
  std::int64_t byte_budget = -1;  // -1: no limit
  bool fail_close = false;
  std::string name_suffix;
};
void set_write_faults(const WriteFaults& faults);
void clear_write_faults();

// Every allocation of the engine's cells, node arrays and meshes larger than
// `bytes` fails (0 lifts the limit).
void set_allocation_limit(std::size_t bytes);

// For the engine: whether an allocation of `bytes` may go ahead.
bool allocation_allowed(std::size_t bytes);
// For the engine: v takes n copies of value, unless the allocation limit
// refuses the bytes or memory runs out; false then.
template <typename T>
bool allocate_array(std::vector<T>& v, std::size_t n, const T& value) {
  if (!allocation_allowed(n * sizeof(T))) return false;
  try {
    v.assign(n, value);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}
// For the engine's file writer: the faults in force.
const WriteFaults& write_faults();

}  // namespace kvl::zmap
