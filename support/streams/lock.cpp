#include "support/streams/lock.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/variant.h"

namespace kvl::support {

namespace {

using platform::stat_file;
using platform::wall_clock_seconds;

constexpr std::size_t kNameMax = 256;
constexpr int kPollMs = 200;
constexpr std::int64_t kAbandonSeconds = 10;   // unchanged time before a lock counts as abandoned
constexpr std::int64_t kStampSlackSeconds = 6;  // lock_check: still the lock of that stamp
constexpr std::int64_t kCallbackSeconds = 1;    // callbacks at most this often
constexpr std::int64_t kMissingSeconds = 3;     // older protocol: gone but not creatable
constexpr std::size_t kCreateReadMax = 19;      // read-back after a failed create
constexpr std::size_t kVerifyReadMax = 256;     // read-back when verifying
constexpr std::size_t kOlderReadMax = 20;       // bandsweep's read-back

struct LockState {
  LockCallback wait_callback = nullptr;
  int wait_arg = 0;
  LockCallback gone_callback = nullptr;
  int gone_arg = 0;
  bool verbose = false;
};

LockState& state() {
  static LockState s;
  return s;
}

void verbose_out(const std::string& text) {
  if (state().verbose) platform::console_out(text);
}

std::string cut_name(const char* name) {
  if (name == nullptr) return {};
  return std::string(platform::cstring_view(name, kNameMax));
}

bool older_protocol() {
  const platform::Variant v = platform::variant();
  return v == platform::Variant::contchain || v == platform::Variant::bandsweep;
}

// The owner id a lock text names: its leading decimal digits (0 when there
// are none), saturated so that an overlong number never equals an id.
std::uint64_t parse_owner(std::string_view text) {
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const unsigned d = static_cast<unsigned>(c - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::numeric_limits<std::uint64_t>::max();
    v = v * 10 + d;
  }
  return v;
}

struct LockText {
  bool opened = false;
  long count = 0;    // bytes read, -1 on a read error
  std::string text;  // up to the first NUL
};

// Reads at most `max` bytes of the file; the text ends at its first NUL.
LockText read_lock_text(const std::string& name, std::size_t max) {
  LockText t;
  platform::Stream s;
  if (!s.open(name, platform::OpenMode::read)) return t;
  t.opened = true;
  std::string buf(max, '\0');
  const std::size_t n = s.read(buf.data(), max);
  t.count = (n == 0 && s.failed()) ? -1 : static_cast<long>(n);
  t.text = std::string(platform::cstring_view(buf.data(), n));
  (void)s.close();
  return t;
}

bool holds_id(const LockText& t, std::uint32_t id) { return parse_owner(t.text) == id; }

std::optional<std::int64_t> modified_time(const std::string& name) {
  const auto info = stat_file(name);
  if (!info) return std::nullopt;
  return info->modified;
}

// The name split at its last '/' (or, without one, its last '\'): the
// directory part and the bare file name. Nothing when there is no separator.
struct SplitName {
  std::string dir;
  std::string bare;
};
std::optional<SplitName> split_name(const std::string& name) {
  std::size_t pos = name.rfind('/');
  if (pos == std::string::npos) pos = name.rfind('\\');
  if (pos == std::string::npos) return std::nullopt;
  return SplitName{name.substr(0, pos), name.substr(pos + 1)};
}

// The bare file name to fall back to when the name's directory is empty or
// does not exist.
std::optional<std::string> bare_fallback(const std::string& name) {
  const auto split = split_name(name);
  if (!split) return std::nullopt;
  if (!split->dir.empty() && platform::file_exists(split->dir)) return std::nullopt;
  return split->bare;
}

enum class TryResult { ours, held, failed };

// Creates the lock file with `content`. The write is checked: a lock file
// that could not be written is removed again, since nobody could ever
// confirm it.
TryResult create_with(const std::string& name, std::string_view content, platform::CreateResult& created) {
  platform::Stream s;
  created = platform::create_exclusive(name, s);
  if (created != platform::CreateResult::ok) return TryResult::held;
  bool ok = s.write_all(content);
  ok = s.close() && ok;
  if (!ok) {
    (void)platform::remove_file(name);
    return TryResult::failed;
  }
  return TryResult::ours;
}

std::string id_text(std::uint32_t id) { return std::to_string(id); }

// Calls a callback at most once a second: the first reading only sets the
// reference time. Returns its result (0 when not called).
struct Throttle {
  bool started = false;
  std::int64_t reference = 0;
  int call(LockCallback cb, int arg, const std::string& name, std::int64_t seconds) {
    const std::int64_t now = wall_clock_seconds();
    if (!started) {
      started = true;
      reference = now;
      return 0;
    }
    if (now - reference < kCallbackSeconds) return 0;
    reference = now;
    const auto clamped = std::clamp<std::int64_t>(seconds, 0, std::numeric_limits<int>::max());
    return cb(arg, name.c_str(), static_cast<int>(clamped));
  }
};

std::int64_t take_current(const std::string& name, int& status) {
  const LockState& st = state();
  const std::uint32_t id = platform::process_id();
  status = kLockTaken;
  std::int64_t start = wall_clock_seconds();
  std::int64_t stamp = modified_time(name).value_or(0);
  start = wall_clock_seconds();
  std::int64_t last_unchanged = start;
  Throttle throttle;
  for (;;) {
    const int created = lock_try_create(name.c_str());
    TryResult r = created >= 0 ? TryResult::ours : created == -1 ? TryResult::held : TryResult::failed;
    if (r == TryResult::ours) {
      if (const std::int64_t m = lock_verify(name.c_str(), id); m != 0) {
        stamp = m;
        break;
      }
      // A file that does not confirm as ours is waited for like another
      // holder's, so a lasting disagreement cannot spin.
      r = TryResult::held;
    }
    if (r == TryResult::failed) {
      status = kLockGivenUp;
      break;
    }
    bool running = true;
    if (const auto m = modified_time(name)) {
      if (stamp == 0) stamp = *m;
      if (*m != stamp) {
        verbose_out("[Lock " + name + "] " + std::to_string(stamp) + " -> " + std::to_string(*m) + "\n");
        stamp = *m;
        start = wall_clock_seconds();
      } else {
        last_unchanged = wall_clock_seconds();
        if (last_unchanged - start >= kAbandonSeconds) {
          verbose_out("TIME OUT [Lock " + name + "] (" + std::to_string(stamp) + " , " + std::to_string(*m) + ")\n");
          if (platform::remove_file(name)) {
            status = kLockTakenAfterRemoval;
          } else if (platform::file_exists(name)) {
            status = kLockGivenUp;
            running = false;
          }
        }
      }
    }
    if (running && st.wait_callback != nullptr &&
        throttle.call(st.wait_callback, st.wait_arg, name, last_unchanged - start) != 0) {
      status = kLockAborted;
      running = false;
    }
    if (!running) break;
    platform::sleep_ms(kPollMs);
  }
  if (st.wait_callback != nullptr) (void)st.wait_callback(st.wait_arg, name.c_str(), -status);
  return stamp;
}

// The create step of the older protocols: contchain creates an empty file;
// bandsweep writes its id without NUL and reads any failed create back.
TryResult try_create_older(const std::string& name, std::uint32_t id, bool bandsweep) {
  platform::CreateResult created;
  const TryResult r = create_with(name, bandsweep ? id_text(id) : std::string(), created);
  if (created == platform::CreateResult::ok || !bandsweep) return r;
  const LockText t = read_lock_text(name, kOlderReadMax);
  return t.opened && holds_id(t, id) ? TryResult::ours : TryResult::held;
}

std::int64_t take_older(std::string name, int& status) {
  const bool bandsweep = platform::variant() == platform::Variant::bandsweep;
  const std::uint32_t id = platform::process_id();
  status = kLockTaken;
  bool first = true;
  for (;;) {  // one attempt; starts over after an abandoned lock was removed
    TryResult r = try_create_older(name, id, bandsweep);
    if (r == TryResult::held && first) {
      first = false;
      if (const auto bare = bare_fallback(name)) {
        name = *bare;
        r = try_create_older(name, id, bandsweep);
      }
    }
    first = false;
    if (r == TryResult::ours) return modified_time(name).value_or(0);
    if (r == TryResult::failed) {
      status = kLockGivenUp;
      return 0;
    }
    std::int64_t noted = modified_time(name).value_or(0);
    std::int64_t period_start = wall_clock_seconds();
    std::int64_t missing_since = -1;  // when the file was first seen missing; -1: present
    for (;;) {
      // Polls at the current protocol's pace rather than spinning.
      platform::sleep_ms(kPollMs);
      r = try_create_older(name, id, bandsweep);
      if (r == TryResult::ours) return modified_time(name).value_or(0);
      if (r == TryResult::failed) {
        status = kLockGivenUp;
        return 0;
      }
      const std::int64_t now = wall_clock_seconds();
      const auto m = modified_time(name);
      if (!m) {
        if (missing_since < 0) {
          missing_since = now;
        } else if (now - missing_since >= kMissingSeconds) {
          status = kLockGivenUp;
          return 0;
        }
        continue;
      }
      missing_since = -1;
      if (now - period_start < kAbandonSeconds) continue;
      if (*m > noted) {
        noted = *m;
        period_start = now;
        continue;
      }
      if (!platform::remove_file(name)) {
        status = kLockGivenUp;
        return 0;
      }
      status = kLockTakenAfterRemoval;
      break;
    }
  }
}

// Removes the file when it is this process's lock or an empty one.
bool remove_if_ours(const std::string& name, std::uint32_t id) {
  const LockText t = read_lock_text(name, kVerifyReadMax);
  if (!t.opened) return false;
  if (!t.text.empty() && !holds_id(t, id)) return false;
  return platform::remove_file(name);
}

void wait_gone_current(const std::string& name, int& status, std::int64_t timeout) {
  const LockState& st = state();
  const std::int64_t start = wall_clock_seconds();
  Throttle throttle;
  while (platform::file_exists(name)) {
    const std::int64_t now = wall_clock_seconds();
    if (now - start >= timeout) {
      status = kGoneRemoved;
      if (!platform::remove_file(name) && platform::file_exists(name)) {
        status = kGoneNotRemoved;
        break;
      }
    } else if (st.gone_callback != nullptr &&
               throttle.call(st.gone_callback, st.gone_arg, name, now - start) != 0) {
      status = kGoneAborted;
      break;
    }
    platform::sleep_ms(kPollMs);
  }
  if (st.gone_callback != nullptr) (void)st.gone_callback(st.gone_arg, name.c_str(), -status);
}

void wait_gone_older(const std::string& name, int& status, std::int64_t timeout) {
  const std::int64_t start = wall_clock_seconds();
  while (platform::file_exists(name)) {
    if (wall_clock_seconds() - start > timeout) {
      (void)platform::remove_file(name);
      status = kGoneRemoved;
      return;
    }
    platform::sleep_ms(kPollMs);
  }
}

}  // namespace

std::int64_t lock_take(const char* name, int& status) {
  const std::string n = cut_name(name);
  return older_protocol() ? take_older(n, status) : take_current(n, status);
}

int lock_try_create(const char* name) {
  const std::string n = cut_name(name);
  const std::uint32_t id = platform::process_id();
  std::string content = id_text(id);
  content.push_back('\0');
  platform::CreateResult created;
  const TryResult r = create_with(n, content, created);
  if (created == platform::CreateResult::ok) return r == TryResult::ours ? 0 : -2;
  if (created == platform::CreateResult::other) return -2;
  // The file exists: ours when it already holds this process's id.
  const LockText t = read_lock_text(n, kCreateReadMax);
  return t.opened && holds_id(t, id) ? 0 : -1;
}

std::int64_t lock_verify(const char* name, std::uint32_t id) {
  const std::string n = cut_name(name);
  const auto info = stat_file(n);
  if (!info) {
    verbose_out("\nstat error : nomfic = " + n + "\n\n");
    return 0;
  }
  const LockText t = read_lock_text(n, kVerifyReadMax);
  if (!t.opened) {
    verbose_out("\nopen error : handle = -1 , nomfic = " + n + "\n\n");
    return 0;
  }
  if (t.count <= 0) {
    verbose_out("\nread error : nblu = " + std::to_string(t.count) + "\n\n");
    return 0;
  }
  if (!holds_id(t, id)) {
    verbose_out("\nverif error : startpid = " + std::to_string(id) + " , lockpid = " + t.text + "\n\n");
    return 0;
  }
  return info->modified;
}

void lock_release(const char* name, int& result) {
  const std::string n = cut_name(name);
  const std::uint32_t id = platform::process_id();
  result = 2;
  if (remove_if_ours(n, id)) {
    result = 1;
    return;
  }
  if (platform::file_exists(n)) return;
  if (const auto bare = bare_fallback(n); bare && remove_if_ours(*bare, id)) result = 1;
}

int lock_check(const char* name, std::int64_t stamp) {
  if (stamp == 0) return 0;
  const std::string n = cut_name(name);
  auto m = modified_time(n);
  if (!m) {
    if (const auto bare = bare_fallback(n)) m = modified_time(*bare);
  }
  if (!m) return 0;
  return *m - stamp < kStampSlackSeconds ? 1 : 0;
}

void lock_wait_gone(const char* name, int& status, int timeout_seconds) {
  const std::string n = cut_name(name);
  status = kGone;
  const std::int64_t timeout = timeout_seconds < 0 ? kAbandonSeconds : timeout_seconds;
  if (older_protocol()) {
    wait_gone_older(n, status, timeout);
  } else {
    wait_gone_current(n, status, timeout);
  }
}

void lock_set_wait_callback(LockCallback callback, int arg) {
  state().wait_callback = callback;
  state().wait_arg = arg;
}

void lock_set_gone_callback(LockCallback callback, int arg) {
  state().gone_callback = callback;
  state().gone_arg = arg;
}

void lock_set_verbose(int flag) { state().verbose = flag != 0; }

}  // namespace kvl::support
