// Real memory exhaustion, bounded, for tests run in a child process: while an
// AddressSpaceLimit lives, the process may map only what it maps now plus a
// margin, so that the heap runs out for real (malloc gives nullptr, operator
// new throws) after at most that margin. Under AddressSanitizer the limit is
// not available (its shadow memory needs the address space unbounded).
#pragma once

#include <cstddef>

namespace kvl::testing {

// False in sanitizer builds, where no limit can be set.
bool exhaustion_available();

class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t margin_bytes);
  ~AddressSpaceLimit();  // restores the previous limit
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
  unsigned long long old_soft_ = 0;
};

}  // namespace kvl::testing
