/*
 * Caps the process's address space at its present size plus a margin by lowering the soft
 * RLIMIT_AS, and puts the old soft limit back on destruction. Any step that fails leaves the
 * object inactive, and the destructor then changes nothing.
 */
#include "testing/exhaustion.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace kvl::testing {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Bytes of address space the process maps now; 0 when unknown.
unsigned long long mapped_now() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  // The first number in statm is the total mapped size in pages, hence the multiplication by the
  // page size.
  unsigned long long pages = 0;
  const int got = std::fscanf(f, "%llu", &pages);
  std::fclose(f);
  if (got != 1) return 0;
  return pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

bool exhaustion_available() { return !kSanitized; }

AddressSpaceLimit::AddressSpaceLimit(std::size_t margin_bytes) {
  if (kSanitized) return;
  rlimit lim{};
  if (::getrlimit(RLIMIT_AS, &lim) != 0) return;
  const unsigned long long now = mapped_now();
  if (now == 0) return;
  old_soft_ = lim.rlim_cur;
  rlimit bounded = lim;
  bounded.rlim_cur = now + margin_bytes;
  // A soft limit may not exceed the hard one, so such a margin cannot be set.
  if (lim.rlim_max != RLIM_INFINITY && bounded.rlim_cur > lim.rlim_max) return;
  active_ = ::setrlimit(RLIMIT_AS, &bounded) == 0;
}

AddressSpaceLimit::~AddressSpaceLimit() {
  if (!active_) return;
  // Read again so that the hard limit in force now is kept and only the soft one changes.
  rlimit lim{};
  if (::getrlimit(RLIMIT_AS, &lim) != 0) return;
  lim.rlim_cur = old_soft_;
  (void)::setrlimit(RLIMIT_AS, &lim);
}

}  // namespace kvl::testing
