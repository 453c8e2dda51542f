/*
 * Hands out pieces of one growable block as offsets, which stay valid when the block moves.
 * dyn_alloc only moves the used mark forward and enlarges the block when needed; single pieces are
 * never given back, and dyn_free releases everything at once. Callers turn an offset into an
 * address with dyn_ptr, and must do so again after any call that can reallocate the block.
 */
#include "support/core/dynamic.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "support/core/handlers.h"
#include "support/core/malloc.h"

namespace kvl::support {

namespace {
// Offsets are 32-bit, so neither the used size nor the capacity may pass this.
constexpr std::int32_t kMaxOffset = std::numeric_limits<std::int32_t>::max();

void no_room(std::int64_t from, std::int64_t to) {
  char text[128];
  std::snprintf(text, sizeof text,
                "Dynamic storage: no more memory, could not expand from %lld to %lld bytes\n",
                static_cast<long long>(from), static_cast<long long>(to));
  error_handler(text);
}
}  // namespace

DynArena* dyn_create(std::int32_t step) {
  if (step < 0) step = 0;
  void* head = Kmallocp(sizeof(DynArena));
  void* data = head == nullptr ? nullptr : Kmallocp(static_cast<std::size_t>(step));
  if (data == nullptr) {
    // The header may have been obtained before the data failed.
    if (head != nullptr) Kfree(head);
    error_handler("Dynamic storage: no more memory\n");
    return nullptr;
  }
  auto* a = new (head) DynArena;
  a->base = static_cast<char*>(data);
  a->capacity = step;
  a->used = 0;
  a->step = step;
  return a;
}

std::int32_t dyn_alloc(DynArena* a, std::int32_t n) {
  if (a == nullptr || n < 0) return -1;
  // Rounded in 64 bits, so that n near the limit cannot overflow; 13 becomes 16.
  const std::int64_t need = (static_cast<std::int64_t>(n) + 3) / 4 * 4;
  if (need > kMaxOffset - a->used) {
    no_room(a->capacity, static_cast<std::int64_t>(a->used) + need);
    return -1;
  }
  // One reallocation per step. If a later one fails, the capacity gained so far stays, while the
  // used size is unchanged.
  while (a->used + need > a->capacity) {
    // Grow by one step; an arena created with step 0 grows by what is missing.
    const std::int64_t missing = a->used + need - a->capacity;
    const std::int64_t grow = a->step > 0 ? a->step : missing;
    const std::int64_t target = static_cast<std::int64_t>(a->capacity) + grow;
    void* p = target > kMaxOffset ? nullptr : Kreallocp(a->base, static_cast<std::size_t>(target));
    if (p == nullptr) {
      no_room(a->capacity, target);
      return -1;
    }
    a->base = static_cast<char*>(p);
    a->capacity = static_cast<std::int32_t>(target);
  }
  const std::int32_t offset = a->used;
  a->used += static_cast<std::int32_t>(need);
  return offset;
}

char* dyn_ptr(DynArena* a, std::int32_t offset) {
  if (a == nullptr || offset < 0) return nullptr;
  // Checked against the used size, not the capacity: spare room is not yet allocated to anyone.
  if (offset < a->used) return a->base + offset;
  error_handler("Dynamic storage: trying to access unallocated memory\n");
  return nullptr;
}

std::int32_t dyn_strdup(DynArena* a, const char* text) {
  if (a == nullptr || text == nullptr) return -1;
  const std::size_t len = std::strlen(text);
  if (len >= static_cast<std::size_t>(kMaxOffset)) return -1;
  const std::int32_t off = dyn_alloc(a, static_cast<std::int32_t>(len + 1));
  if (off < 0) return -1;
  // The base is read only now, since dyn_alloc may have moved the block.
  std::memcpy(a->base + off, text, len + 1);
  return off;
}

void dyn_trim(DynArena* a) {
  if (a == nullptr) return;
  void* p = Kreallocp(a->base, static_cast<std::size_t>(a->used));
  if (p == nullptr) return;  // the arena keeps its larger block
  a->base = static_cast<char*>(p);
  a->capacity = a->used;
}

void dyn_free(DynArena* a) {
  if (a == nullptr) return;
  // The data goes first, as its address is held in the header.
  Kfree(a->base);
  a->~DynArena();
  Kfree(a);
}

}  // namespace kvl::support
