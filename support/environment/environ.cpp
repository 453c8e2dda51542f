#include "support/environment/environ.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/variant.h"
#include "support/environment/dirfuns.h"
#include "support/environment/expand.h"
#include "support/environment/fsearch.h"
#include "support/environment/workzone.h"
#include "support/core/handlers.h"
#include "support/streams/lock.h"

namespace kvl::support {

namespace {

constexpr int kListRoom = 384;       // expanded lists and file names
constexpr int kTmpRoom = 384;        // the TMP cache (383 and the NUL)
constexpr std::size_t kZonePathMax = 127;  // the existence test works below 128

// A value handed out: the copy its pointer refers to and where it came from.
struct Handed {
  std::string value;
  std::string origin;
};

struct EnvironmentState {
  MessageDb* environment = nullptr;
  MessageDb* file_names = nullptr;
  MessageDb* extra = nullptr;
  bool loading = false;       // the environment files are being loaded
  bool computing_tmp = false; // the TMP rule is running
  char tmp[kTmpRoom] = {};
  std::string tmp_origin;
  std::map<std::string, Handed> handed;  // by "v:" or "p:" and the name
};
EnvironmentState g;

std::string printf_text(const char* format, const std::string& arg) {
  // Fatal texts hold at most one %s; format them with the argument as data.
  std::string out;
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += arg;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

void fatal(const char* format, const std::string& arg = {}) { fatal_handler(printf_text(format, arg).c_str()); }

const char* hand_out(const std::string& key, std::string_view value, std::string origin) {
  Handed& h = g.handed[key];
  if (h.value != value) h.value = std::string(value);
  h.origin = std::move(origin);
  return h.value.c_str();
}

int write_origin(char* out, std::size_t size, const std::string& text, int result) {
  if (out != nullptr && size > 0) std::snprintf(out, size, "%s", text.c_str());
  return result;
}

int origin_of(char* out, std::size_t size, const std::string& key, const char* value) {
  auto it = g.handed.find(key);
  if (value == nullptr || it == g.handed.end() || it->second.value.c_str() != value)
    return write_origin(out, size, "", -1);
  return write_origin(out, size, it->second.origin, 0);
}

// Expands a text with path normalisation in `room` characters; the status,
// and the result without trailing blanks in `out`.
int expand_file_text(std::string_view text, int room, std::string& out) {
  std::vector<char> buf(static_cast<std::size_t>(room) + 1, ' ');
  if (text.size() + 1 >= static_cast<std::size_t>(room)) {
    out = std::string(text);
    return platform::kNameTooLong;
  }
  std::memcpy(buf.data(), text.data(), text.size());
  buf[text.size()] = '\0';
  const int st = expfic_c(buf.data(), room);
  out = buf.data();
  return st;
}

std::string drop_one_separator(std::string_view s) {
  if (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.remove_suffix(1);
  return std::string(s);
}

std::vector<std::string> list_entries(std::string_view list) {
  std::vector<std::string> out;
  std::size_t i = 0;
  auto sep = [](char c) { return c == ' ' || c == ',' || c == ';'; };
  while (i < list.size()) {
    while (i < list.size() && sep(list[i])) ++i;
    const std::size_t start = i;
    while (i < list.size() && !sep(list[i])) ++i;
    if (i > start) out.emplace_back(list.substr(start, i - start));
  }
  return out;
}

// The separators of a path normalised, for comparing two spellings of a name.
std::string normalised(const std::string& path) {
  std::string buf = path;
  normalise_path(platform::ftext(buf));
  return std::string(platform::ftext(buf).trimmed());
}

MessageDb* new_empty_database() { return messages_new(); }

// Loads `file` from every directory of the list, right to left, into the
// database (created by the first load); an empty one when nothing loads.
MessageDb* load_from_list(MessageDb* db, const char* dirs, const char* file) {
  std::string list, name;
  expand_file_text(dirs, kListRoom, list);
  expand_file_text(file, kListRoom, name);
  const std::vector<std::string> entries = list_entries(list);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const std::string path = drop_one_separator(*it) + "\\" + name;
    MessageDb* before = db;
    db = load_messages(db, path.c_str());
    if (db == nullptr && before != nullptr) return nullptr;  // the load failed and freed it
  }
  if (db == nullptr) db = new_empty_database();
  return db;
}

// ---- The work zone.

// The counter file: $KVLCONF/workzone.num, else the installation's own.
std::optional<std::string> counter_path() {
  std::string path;
  int st = expand_file_text("$KVLCONF/workzone.num", kListRoom, path);
  if (st == 0) return path;
  trace_handler((path + " expansion error : " + std::to_string(st)).c_str());
  st = expand_file_text("$KVLHOME/client/kvlconf/workzone.num", kListRoom, path);
  if (st == 0) return path;
  fatal("KVLHOME is not defined\n");
  return std::nullopt;
}

// Gives the zone a new number from the counter file, under its lock file.
// The lock is released before any fatal report, so that no stop leaves it
// behind for the next program to wait on.
std::optional<std::string> new_zone_number(const std::string& zone_file) {
  const std::optional<std::string> counter = counter_path();
  if (!counter) return std::nullopt;
  const std::size_t cut = counter->find_last_of("\\/");
  const std::string lock = (cut == std::string::npos ? std::string() : counter->substr(0, cut + 1)) + "workzone.lck";
  int lock_status = 0;
  lock_take(lock.c_str(), lock_status);
  std::string failure;
  const std::optional<std::string> zone = number_zone(*counter, zone_file, failure);
  int released = 0;
  lock_release(lock.c_str(), released);
  if (!zone) fatal_handler(failure.c_str());
  return zone;
}

bool ensure_directory(const char* dir) {
  if (dir_exists(dir) != 0 || make_path(dir) == 0) return true;
  fatal("Could not create temporary directory '%s'", dir);
  return false;
}

const char* tmp_rule() {
  if (const std::optional<std::string> dir = platform::env_lookup("KVLTMPDIR"))
    return hand_out("v:TMP", *dir, "from environment variable KVLTMPDIR");
  if (g.computing_tmp) return nullptr;
  struct Busy {
    Busy() { g.computing_tmp = true; }
    ~Busy() { g.computing_tmp = false; }
  } busy;
  if (g.tmp[0] != '\0') return ensure_directory(g.tmp) ? g.tmp : nullptr;

  std::string zone_file;
  const int zone_status = expand_file_text("$KVLZONE/workzone.num", kListRoom, zone_file);
  if (zone_status == platform::kTooLong) {
    fatal("Work zone number file name too long: '%s'\n", zone_file);
    return nullptr;
  }
  if (zone_status != 0) {
    fatal("KVLZONE is not defined\n");
    return nullptr;
  }
  if (zone_file.size() > kZonePathMax) {
    fatal("Work zone number file name too long: '%s'\n", zone_file);
    return nullptr;
  }
  std::optional<std::string> zone;
  if (zone_file_exists(zone_file)) {
    std::string failure;
    zone = read_zone_number(zone_file, failure);
    if (!zone) fatal_handler(failure.c_str());
  } else {
    zone = new_zone_number(zone_file);
  }
  if (!zone) return nullptr;

  const std::string formed = "$KVLTMP/" + *zone;
  if (formed.size() + 1 >= sizeof g.tmp) return nullptr;
  std::memcpy(g.tmp, formed.c_str(), formed.size() + 1);
  const int st = expfic_c(g.tmp, static_cast<int>(sizeof g.tmp));
  if (st != 0) {
    // Not fatal: the caller finds no TMP. A name too long is said plainly.
    if (st == platform::kTooLong || st == platform::kNameTooLong)
      error_handler(printf_text("Temporary directory name too long: '%s'", formed).c_str());
    g.tmp[0] = '\0';
    return nullptr;
  }
  if (!ensure_directory(g.tmp)) {
    g.tmp[0] = '\0';
    return nullptr;
  }
  return g.tmp;
}

// ---- Database lookups.

const char* database_value(const char* section, const char* name, const std::string& key) {
  if (g.environment == nullptr && !g.loading) load_environment();
  MessageDb* db = g.environment;
  const int s = section_index(db, section);
  if (s < 0) return nullptr;
  const char* v = message_get(db, s, name);
  if (v == nullptr) return nullptr;
  char origin[512];
  message_origin(origin, sizeof origin, db, v);
  const std::string_view value(v, static_cast<std::size_t>(platform::trimmed_length(v, static_cast<int>(std::strlen(v)))));
  return hand_out(key, value, origin);
}

const char* query(MessageDb* db, const char* section, const char* key) {
  if (db == nullptr || section == nullptr || key == nullptr) return nullptr;
  return message_get(db, section_index(db, section), key);
}

}  // namespace

const char* getvar(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "TMP") == 0) return tmp_rule();
  const std::string key = std::string("v:") + name;
  if (const std::optional<std::string> v = platform::env_lookup(name)) return hand_out(key, *v, "from environment");
  return database_value("var", name, key);
}

const char* getpath(const char* name) {
  if (name == nullptr) return nullptr;
  const std::string key = std::string("p:") + name;
  const std::string variable = std::string(name) + "PATH";
  if (const std::optional<std::string> v = platform::env_lookup(variable))
    return hand_out(key, *v, "from environment '" + variable + "'");
  return database_value("path", name, key);
}

int getvar_origin(char* out, std::size_t size, const char* name, const char* value) {
  if (name == nullptr) return write_origin(out, size, "", -1);
  if (std::strcmp(name, "TMP") == 0 && value != nullptr && value == g.tmp)
    return write_origin(out, size, "set by program", 0);
  return origin_of(out, size, std::string("v:") + name, value);
}

int getpath_origin(char* out, std::size_t size, const char* name, const char* value) {
  if (name == nullptr) return write_origin(out, size, "", -1);
  return origin_of(out, size, std::string("p:") + name, value);
}

void load_environment() {
  if (g.loading) return;
  free_environment();  // a second call loads the files afresh
  const bool older = platform::variant() == platform::Variant::contchain ||
                     platform::variant() == platform::Variant::bandsweep;
  trace_handler(older ? "LOADING ENVIRONNMENT FILES ...." : "LOADING ENVIRONMENT FILES ....");
  const int old_trace = set_trace(0);
  struct Loading {
    int trace;
    ~Loading() {
      g.loading = false;
      set_trace(trace);
    }
  } loading{old_trace};
  g.loading = true;

  const std::optional<std::string> home = platform::env_lookup("KVLHOME");
  if (!home) {
    fatal("The environment variable '%s' is not defined\n", "KVLHOME");
    return;
  }
  const std::string first = drop_one_separator(*home) + "\\config\\environ.cfg";
  trace_handler(("loading configuration file '" + first + "'").c_str());
  g.environment = load_messages(nullptr, first.c_str());
  if (g.environment == nullptr) {
    fatal("Error loading '%s'\n", first);
    return;
  }
  const int var = section_index(g.environment, "var");
  if (var >= 0) {
    const int flag = set_store_flag(0);
    set_parameter(g.environment, var, "WINDOWS = 1");
    set_parameter(g.environment, var, "PC = 1");
    set_store_flag(flag);
  }

  // The ENV list, walked from its right end; the installation's file and the
  // second file are passed over (compared with their separators normalised).
  auto env_list = [](std::vector<std::string>& entries) {
    std::string list;
    if (expand_file_text("?ENV", kListRoom, list) != 0) {
      fatal("Error loading 'environ.cfg' files\n");
      return false;
    }
    entries = list_entries(list);
    return true;
  };
  auto file_of = [](const std::string& entry) { return drop_one_separator(entry) + "\\environ.cfg"; };
  std::vector<std::string> entries;
  if (!env_list(entries)) return;
  const std::string first_key = normalised(first);
  std::string second;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (normalised(file_of(*it)) == first_key) continue;
    second = file_of(*it);
    break;
  }
  if (!second.empty()) {
    trace_handler(("loading configuration file '" + second + "'").c_str());
    g.environment = load_messages(g.environment, second.c_str());
    if (g.environment == nullptr) {
      fatal("Error loading '%s'\n", second);
      return;
    }
    if (!env_list(entries)) return;
    const std::string second_key = normalised(second);
    std::size_t stop = entries.size();
    for (std::size_t i = entries.size(); i-- > 0;) {
      const std::string key = normalised(file_of(entries[i]));
      if (key == first_key || key == second_key) continue;
      stop = i;
      break;
    }
    if (stop < entries.size()) {
      std::string rest;
      for (std::size_t i = 0; i <= stop; ++i) rest += (i > 0 ? ";" : "") + entries[i];
      g.environment = load_from_list(g.environment, rest.c_str(), "environ.cfg");
    }
  }
  set_trace(old_trace);
  trace_handler(older ? "LOADING ENVIRONNMENT FILES ....done." : "LOADING ENVIRONMENT FILES ....done.");
}

int load_file_names(const char* file, const char* dirs) {
  if (file == nullptr || file[0] == '\0') return 0;
  std::string list, name;
  if (dirs == nullptr || expand_file_text(dirs, kListRoom, list) != 0 || expand_file_text(file, kListRoom, name) != 0)
    return -1;
  g.file_names = load_from_list(g.file_names, dirs, file);
  return g.file_names != nullptr ? 0 : -1;
}

int load_extra(const char* file, const char* dir) {
  if (file == nullptr || dir == nullptr) return -1;
  if (std::strlen(dir) + std::strlen(file) + 2 > static_cast<std::size_t>(kListRoom)) return -1;
  const std::string joined = std::string(dir) + "\\" + file;
  std::vector<char> result(383, ' ');
  int st = 0;
  fornom(platform::ftext(joined), platform::FText(result.data(), 383), st);
  if (st != 0) return -1;
  const std::string path(platform::FText(result.data(), 383).trimmed());
  MessageDb* before = g.extra;
  g.extra = load_messages(g.extra, path.c_str());
  if (g.extra == nullptr && before == nullptr) return -1;
  return g.extra != nullptr ? 0 : -1;
}

const char* getfilename(const char* section, const char* key) { return query(g.file_names, section, key); }
const char* getextra(const char* section, const char* key) { return query(g.extra, section, key); }

const char* getextra_entry(const char* section, int position) {
  if (g.extra == nullptr || section == nullptr) return nullptr;
  return section_entry(g.extra, section_index(g.extra, section), position);
}

int free_environment() {
  free_messages(g.environment);
  g.environment = nullptr;
  return 0;
}

int free_file_names() {
  free_messages(g.file_names);
  g.file_names = nullptr;
  return 0;
}

int free_extra() {
  free_messages(g.extra);
  g.extra = nullptr;
  return 0;
}

MessageDb* environment_database() { return g.environment; }

}  // namespace kvl::support
