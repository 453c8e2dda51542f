// Offset-addressed arena: a growable block whose contents are addressed by
// offsets, so that they survive a move when the arena grows. Header and data
// are data-base blocks of the tracked allocator.
#pragma once

#include <cstdint>

namespace kvl::support {

struct DynArena {
  char* base = nullptr;
  std::int32_t used = 0;      // next free offset
  std::int32_t capacity = 0;  // bytes allocated for the data
  std::int32_t step = 0;      // growth step
};

// A new arena whose capacity is the step; none after an error message.
DynArena* dyn_create(std::int32_t step);
// Room for n bytes (rounded up to a multiple of 4); its offset, or -1.
std::int32_t dyn_alloc(DynArena* arena, std::int32_t n);
// Address of an offset below the used size; valid until the arena grows.
char* dyn_ptr(DynArena* arena, std::int32_t offset);
// Offset of a copy of the text with its NUL, or -1.
std::int32_t dyn_strdup(DynArena* arena, const char* text);
// Cuts the capacity to the used size.
void dyn_trim(DynArena* arena);
void dyn_free(DynArena* arena);

}  // namespace kvl::support
