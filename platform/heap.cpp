/*
 * Forwards requests to the C heap unless a replaceable predicate says they should fail.
 */
#include "platform/heap.h"

#include <cstdlib>

namespace kvl::platform {

namespace {
std::function<bool(std::size_t)>& fault() {
  // Stays usable for allocations made while other statics are destroyed.
  static auto& f = *new std::function<bool(std::size_t)>;  // never destroyed
  return f;
}
}  // namespace

void set_heap_fault(std::function<bool(std::size_t)> fail_when) { fault() = std::move(fail_when); }

void* heap_alloc(std::size_t size) {
  if (fault() && fault()(size)) return nullptr;
  // malloc(0) may return null, which would look like failure.
  return std::malloc(size == 0 ? 1 : size);
}

void* heap_realloc(void* block, std::size_t size) {
  if (fault() && fault()(size)) return nullptr;
  return std::realloc(block, size == 0 ? 1 : size);
}

void heap_free(void* block) { std::free(block); }

}  // namespace kvl::platform
