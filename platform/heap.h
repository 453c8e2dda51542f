// Heap allocation with a seam that lets tests make allocations fail.
#pragma once

#include <cstddef>
#include <functional>

namespace kvl::platform {

void* heap_alloc(std::size_t size);
void* heap_realloc(void* block, std::size_t size);  // old block stays valid on failure
void heap_free(void* block);

// Test seam: when set, an allocation or resize of `size` bytes for which the
// predicate answers true fails. An empty function restores normal service.
void set_heap_fault(std::function<bool(std::size_t size)> fail_when);

}  // namespace kvl::platform
