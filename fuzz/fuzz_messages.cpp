// Loads arbitrary bytes as a message database, first as a first file, then
// as an overlay of it; looks every entry's key up, expands the '+'
// references and writes the database back. Fatal reports return here, so
// every failure path of the loader runs to its end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "support/core/handlers.h"
#include "support/environment/messages.h"

namespace {

void quiet(const char*) {}
// Only the name ON yields a value, "1"; any other name gives null, so input can reach both a
// defined and an undefined condition.
const char* lookup(const char* name) { return std::strcmp(name, "ON") == 0 ? "1" : nullptr; }

// Walks sections, then entries, by index until the database returns null, so both loops rely on
// that null to end.
void exercise(kvl::support::MessageDb* db) {
  char origin[512];
  for (int s = 0; kvl::support::section_name(db, s) != nullptr; ++s) {
    for (int e = 0;; ++e) {
      const char* text = kvl::support::section_entry(db, s, e);
      if (text == nullptr) break;
      const char* eq = std::strchr(text, '=');
      if (eq == nullptr) continue;
      // The key is the text before the first '=', less its trailing spaces: "k = +x+" gives "k "
      // and then "k". An entry starting with '=' is looked up with an empty key.
      std::string key(text, static_cast<std::size_t>(eq - text));
      while (!key.empty() && key.back() == ' ') key.pop_back();
      const char* value = kvl::support::message_get(db, s, key.c_str());
      if (value != nullptr && std::strlen(value) > 255) __builtin_trap();
      // The null test above guards only strlen, so a lookup that found nothing passes null here.
      kvl::support::message_origin(origin, sizeof origin, db, value);
      kvl::support::message_origin(origin, sizeof origin, db, text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = "/tmp/kvl-fuzz-messages-" + std::to_string(::getpid());
  static const std::string name = dir + "/m.cfg";
  static const std::string stored = dir + "/s.cfg";
  static const bool setup = [] {
    kvl::platform::make_directory(dir);
    // Registered after the three path strings are built, so they are destroyed only after this
    // handler has run. The files go first because rmdir removes only an empty directory.
    std::atexit([] {
      (void)kvl::platform::remove_file(name);
      (void)kvl::platform::remove_file(stored);
      (void)kvl::platform::remove_file(dir + "/messages." + std::to_string(::getpid()) + ".tmp");
      ::rmdir(dir.c_str());
    });
    kvl::support::error_handler = quiet;
    kvl::support::fatal_handler = quiet;
    kvl::support::trace_handler = quiet;
    kvl::support::set_condition_lookup(lookup);
    return true;
  }();
  (void)setup;
  {
    kvl::platform::Stream out;
    if (!out.open(name, kvl::platform::OpenMode::write_truncate)) return 0;
    out.write_all(data, size);
    out.close();
  }
  kvl::support::MessageDb* db = kvl::support::load_messages(nullptr, name.c_str());
  if (db == nullptr) return 0;
  exercise(db);
  // The same file overlays itself, so keys from the first load come round again.
  db = kvl::support::load_messages(db, name.c_str());
  if (db == nullptr) return 0;
  exercise(db);
  // Set after the last walk, so this reference reaches the store without a lookup here.
  kvl::support::set_parameter(db, 0, "k = +x+");
  kvl::support::store_messages(db, stored.c_str());
  kvl::support::free_messages(db);
  return 0;
}
