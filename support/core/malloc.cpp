#include "support/core/malloc.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

#include "platform/heap.h"
#include "platform/process.h"
#include "platform/variant.h"
#include "support/core/handlers.h"

namespace kvl::support {

namespace {

// The header in front of the caller's bytes; padded to 16 so that caller
// blocks keep the heap's alignment.
struct BlockHeader {
  std::uint32_t size;
  std::uint32_t tag;
  std::uint32_t serial;
  std::uint32_t pad;
};
static_assert(sizeof(BlockHeader) == 16);

constexpr std::size_t kMaxSize = std::numeric_limits<std::uint32_t>::max() - sizeof(BlockHeader);
constexpr std::uint64_t kInitialQuota = 1048576;
constexpr std::size_t kQuotaFreeSize = 1024;  // requests up to this size skip the quota
constexpr std::size_t kFreedRemembered = 1 << 16;

struct BlockInfo {
  std::uint32_t tag;
  std::uint32_t size;
  std::uint32_t serial;
};

// The allocator's own bookkeeping never ends a call by an exception: the
// state lives in static storage (nothing to allocate at first use), a new
// entry of the live table that cannot be had refuses the allocation like an
// exhausted heap, and a resize moves the block's existing entry instead of
// making a new one.
struct AllocatorState {
  std::unordered_map<void*, BlockInfo> live;
  // The most recently freed addresses, newest last, in a ring of fixed size
  // so that freeing allocates nothing. A block that is live again is told
  // apart by the live table, which is always asked first.
  struct Freed {
    void* block;
    std::uint32_t serial;
  };
  std::array<Freed, kFreedRemembered> freed{};
  std::size_t freed_next = 0;
  std::uint64_t db_in_use = 0;
  std::uint64_t total_in_use = 0;
  std::uint32_t serial = 0;
  std::uint64_t quota = kInitialQuota;
};

AllocatorState& st() {
  // Never destroyed: shutdown hooks free blocks after static destructors ran.
  alignas(AllocatorState) static unsigned char storage[sizeof(AllocatorState)];
  static AllocatorState& s = *new (storage) AllocatorState;
  return s;
}

BlockHeader* header_of(void* user) {
  return reinterpret_cast<BlockHeader*>(static_cast<char*>(user) - sizeof(BlockHeader));
}
void* user_of(void* raw) { return static_cast<char*>(raw) + sizeof(BlockHeader); }

void report(MessageHandler handler, const char* fmt, long long a = 0, long long b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, fmt, a, b);
  handler(text);
}

void fatal_text(const char* text) { fatal_handler(text); }

void remember_freed(void* user, std::uint32_t serial) {
  AllocatorState& s = st();
  s.freed[s.freed_next] = {user, serial};
  s.freed_next = (s.freed_next + 1) % kFreedRemembered;
}

void write_header(void* user, const BlockInfo& info) {
  BlockHeader* h = header_of(user);
  h->size = info.size;
  h->tag = info.tag;
  h->serial = info.serial;
  h->pad = 0;
}

void compute_quota_if_zero() {
  AllocatorState& s = st();
  if (s.quota != 0) return;
  const std::uint64_t free = platform::free_memory_bytes();
  s.quota = free / 10 * 7 + free % 10 * 7 / 10;  // 70%, truncated, without overflow
}

// A request of n more bytes fits when n + the data-base memory in use is
// below the quota.
bool fits_quota(std::uint64_t n) {
  AllocatorState& s = st();
  if (n > std::numeric_limits<std::uint64_t>::max() - s.db_in_use) return false;
  return n + s.db_in_use < s.quota;
}

void* allocate(std::size_t size, std::uint32_t tag) {
  if (size > kMaxSize) return nullptr;
  void* raw = platform::heap_alloc(size + sizeof(BlockHeader));
  if (raw == nullptr) return nullptr;
  void* user = user_of(raw);
  AllocatorState& s = st();
  const BlockInfo info{tag, static_cast<std::uint32_t>(size), s.serial};
  try {
    s.live.emplace(user, info);
  } catch (const std::bad_alloc&) {
    // No room to record it: the heap is as exhausted as if the block failed.
    platform::heap_free(raw);
    return nullptr;
  }
  ++s.serial;
  write_header(user, info);
  return user;
}

// Resizes a live block; the old block stays valid on failure. The block's
// entry is taken out of the live table and put back under the new address,
// which allocates nothing: the table holds as many entries as before.
void* resize(void* user, std::size_t size) {
  if (size > kMaxSize) return nullptr;
  AllocatorState& s = st();
  auto entry = s.live.extract(user);
  const BlockInfo info = entry.mapped();
  void* raw = platform::heap_realloc(header_of(user), size + sizeof(BlockHeader));
  if (raw == nullptr) {
    // The heap cannot resize it: a new block and a copy.
    raw = platform::heap_alloc(size + sizeof(BlockHeader));
    if (raw != nullptr) {
      std::memcpy(raw, header_of(user), sizeof(BlockHeader) + std::min<std::size_t>(size, info.size));
      platform::heap_free(header_of(user));
    }
  }
  if (raw == nullptr) {
    s.live.insert(std::move(entry));
    return nullptr;
  }
  void* moved = user_of(raw);
  entry.key() = moved;
  entry.mapped().size = static_cast<std::uint32_t>(size);
  write_header(moved, entry.mapped());
  s.live.insert(std::move(entry));
  return moved;
}

// Serial of a block that is not live but was freed lately, or -1. Asked only
// on misuse, so a scan of the ring is cheap enough.
long long freed_serial(void* block) {
  const AllocatorState& s = st();
  for (std::size_t k = 1; k <= kFreedRemembered; ++k) {
    const auto& f = s.freed[(s.freed_next + kFreedRemembered - k) % kFreedRemembered];
    if (f.block == block) return static_cast<long long>(f.serial);
  }
  return -1;
}

}  // namespace

void* Kmalloc(std::size_t size) {
  void* p = allocate(size, kTagOrdinary);
  if (p == nullptr) {
    if (platform::variant() == platform::Variant::contchain)
      error_handler("Kmalloc: No more memory !");
    else
      report(error_handler, "Kmalloc(%lld) : No more memory !", static_cast<long long>(size));
    return nullptr;
  }
  st().total_in_use += size;
  return p;
}

void* Kmallocp(std::size_t size) {
  if (size > kQuotaFreeSize) {
    compute_quota_if_zero();
    if (!fits_quota(size)) return nullptr;
  }
  void* p = allocate(size, kTagDataBase);
  if (p == nullptr) {
    error_handler("Kmallocp: No more memory !");
    return nullptr;
  }
  st().db_in_use += size;
  st().total_in_use += size;
  return p;
}

void* Kreallocp(void* block, std::size_t size) {
  if (block == nullptr) return Kmallocp(size);
  AllocatorState& s = st();
  auto it = s.live.find(block);
  if (it == s.live.end()) {
    const long long serial = freed_serial(block);
    if (serial >= 0)
      report(fatal_handler, "Trying to reallocp previously freed memory #%lld", serial);
    else
      report(fatal_handler, "Trying to reallocp not allocated or corrupted memory #%lld", serial);
    return nullptr;
  }
  const BlockInfo info = it->second;
  if (info.tag == kTagOrdinary) {
    report(fatal_handler, "Trying to reallocp temporary allocated memory#%lld", info.serial);
    report(fatal_handler, "Trying to reallocp not allocated or corrupted memory #%lld", info.serial);
    return nullptr;
  }
  if (size > info.size && size > kQuotaFreeSize) {
    compute_quota_if_zero();
    if (!fits_quota(size - info.size)) return nullptr;
  }
  void* p = resize(block, size);
  if (p == nullptr) {
    report(error_handler, "Kreallocp: unable to increase size from %lld to %lld.", info.size,
           static_cast<long long>(size));
    return nullptr;
  }
  s.db_in_use = s.db_in_use - info.size + size;
  s.total_in_use = s.total_in_use - info.size + size;
  return p;
}

void* Krealloc(void* block, std::size_t size) {
  if (block == nullptr) return Kmalloc(size);
  AllocatorState& s = st();
  auto it = s.live.find(block);
  if (it == s.live.end()) {
    if (freed_serial(block) >= 0)
      fatal_text("Trying to realloc previously freed memory");
    else
      fatal_text("Trying to realloc (tmp) not allocated or corrupted memory");
    return nullptr;
  }
  const BlockInfo info = it->second;
  if (info.tag == kTagDataBase) {
    fatal_text("Trying to realloc (tmp) permanently allocated memory");
    fatal_text("Trying to realloc (tmp) not allocated or corrupted memory");
    return nullptr;
  }
  void* p = resize(block, size);
  if (p == nullptr) {
    report(error_handler, "Krealloc: unable to increase size from %lld to %lld.", info.size,
           static_cast<long long>(size));
    return nullptr;
  }
  s.total_in_use = s.total_in_use - info.size + size;
  return p;
}

int Kfree(void* block) {
  if (block == nullptr) return 0;
  AllocatorState& s = st();
  auto it = s.live.find(block);
  if (it == s.live.end()) {
    if (freed_serial(block) >= 0)
      fatal_text("Trying to free previously freed memory");
    else
      fatal_text("Trying to free not allocated or corrupted memory");
    return -1;
  }
  const BlockInfo info = it->second;
  if (info.tag == kTagDataBase) s.db_in_use -= info.size;
  s.total_in_use -= info.size;
  header_of(block)->tag = kTagFreed;
  s.live.erase(it);
  remember_freed(block, info.serial);
  platform::heap_free(header_of(block));
  return 0;
}

void memory_report(char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return;
  std::snprintf(buffer, size, "data base memory : %lld/%lld, rest : %lld",
                static_cast<long long>(st().db_in_use), static_cast<long long>(st().total_in_use),
                static_cast<long long>(platform::free_memory_bytes()));
}

std::int64_t memory_in_use() { return static_cast<std::int64_t>(st().db_in_use); }
std::int64_t memory_total() { return static_cast<std::int64_t>(st().total_in_use); }

std::int64_t quota_get() {
  compute_quota_if_zero();
  return static_cast<std::int64_t>(st().quota);
}

void quota_set(std::int64_t bytes) { st().quota = bytes < 0 ? 0 : static_cast<std::uint64_t>(bytes); }

std::int64_t quota_left() { return quota_get() - static_cast<std::int64_t>(st().db_in_use); }

}  // namespace kvl::support
