// Process and time services, with seams so that tests can replace the
// clock, the sleep and the process id.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kvl::platform {

std::uint32_t process_id();
void sleep_ms(int ms);
// Wall clock in seconds since the epoch.
std::int64_t wall_clock_seconds();

struct LocalTime {
  int year = 0;    // e.g. 2026
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-60
  int weekday = 0; // 0 = Sunday
  int yearday = 0; // 0-365
};
std::optional<LocalTime> local_time(std::int64_t seconds);

int processor_count();

// Environment lookup: nullopt when the variable is not set. An empty value is
// returned as an empty string. Names are case-sensitive.
std::optional<std::string> env_lookup(const std::string& name);

// Memory the machine can still give, in bytes (0 when unknown).
std::uint64_t free_memory_bytes();

// Test seams. An empty function restores the real service.
struct ProcessSeams {
  std::function<std::int64_t()> clock;
  std::function<void(int)> sleep;
  std::function<std::uint32_t()> pid;
  std::function<std::uint64_t()> free_memory;
};
void set_process_seams(ProcessSeams seams);
void reset_process_seams();

}  // namespace kvl::platform
