// Tracked allocator. Every block carries a header (size, tag, serial) and is
// recorded as live until it is freed, so that misuse (freeing twice,
// resizing a foreign block, mixing the two kinds) is caught without ever
// reading memory that is not ours. Data-base blocks ("permanent") count
// against a quota taken from the machine's free memory; ordinary blocks
// ("temporary") only count in the total.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvl::support {

inline constexpr std::uint32_t kTagDataBase = 0xA5A5A5A5u;
inline constexpr std::uint32_t kTagOrdinary = 0xFC0DCAB4u;
inline constexpr std::uint32_t kTagFreed = 0xFD0ECBB5u;

// Ordinary blocks. None (nullptr) after an error-handler message when the
// heap is exhausted.
void* Kmalloc(std::size_t size);
void* Krealloc(void* block, std::size_t size);  // nullptr block: Kmalloc

// Data-base blocks. A request above 1024 bytes that does not fit the quota
// gives none without a message.
void* Kmallocp(std::size_t size);
void* Kreallocp(void* block, std::size_t size);  // nullptr block: Kmallocp

// Frees a block of either kind: 0, or -1 on misuse (reported as fatal).
// A null block returns 0.
int Kfree(void* block);

// "data base memory : %d/%d, rest : %d" into the buffer (cut to its size).
void memory_report(char* buffer, std::size_t size);
// Data-base memory in use, in bytes.
std::int64_t memory_in_use();
// Total memory in use (both kinds), in bytes.
std::int64_t memory_total();

// The quota (computed as 70% of the free memory when it is 0).
std::int64_t quota_get();
void quota_set(std::int64_t bytes);
// The quota minus the data-base memory in use.
std::int64_t quota_left();

}  // namespace kvl::support
