/*
 * Wraps the clock, sleep, process id, memory, local time, processor count and environment queries
 * of a POSIX system. Four of them first look in one shared ProcessSeams object and call its
 * function when it is not empty, so a replacement bypasses the real service from the next call on.
 * The object is read and assigned without a lock, so set it before other threads use these calls.
 */
#include "platform/process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <chrono>
#include <thread>

namespace kvl::platform {

namespace {
ProcessSeams& seams() {
  static ProcessSeams& s = *new ProcessSeams;  // never destroyed: used by shutdown hooks
  return s;
}
}  // namespace

void set_process_seams(ProcessSeams s) { seams() = std::move(s); }
void reset_process_seams() { seams() = ProcessSeams{}; }

std::uint32_t process_id() {
  if (seams().pid) return seams().pid();
  return static_cast<std::uint32_t>(::getpid());
}

void sleep_ms(int ms) {
  if (seams().sleep) {
    seams().sleep(ms);
    return;
  }
  // Zero and negative times return at once; a replacement sleep gets the value unfiltered.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t wall_clock_seconds() {
  if (seams().clock) return seams().clock();
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::optional<LocalTime> local_time(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) return std::nullopt;
  LocalTime lt;
  // std::tm counts years from 1900 and months from 0: tm_year 70 and tm_mon 0 become 1970 and 1.
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.weekday = tm.tm_wday;
  lt.yearday = tm.tm_yday;
  return lt;
}

int processor_count() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

std::optional<std::string> env_lookup(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::uint64_t free_memory_bytes() {
  if (seams().free_memory) return seams().free_memory();
  // MemAvailable of /proc/meminfo, in kB.
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f != nullptr) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      unsigned long long kb = 0;
      // The result is 1 only when the label matched and a number followed, so other lines are
      // passed over.
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        std::fclose(f);
        return static_cast<std::uint64_t>(kb) * 1024u;
      }
    }
    std::fclose(f);
  }
  // Reached when the file cannot be opened or has no such line. sysconf gives -1 on failure, hence
  // the sign checks before the unsigned product.
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && size > 0) return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
  return 0;
}

}  // namespace kvl::platform
