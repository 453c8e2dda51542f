/*
 * Looks variables up in the process environment at each call and keeps a copy of the value, so
 * that a plain pointer can be returned. getvar and getpath share process_value, and the origin
 * functions describe the source through write_origin. No load call has to come first; the loading,
 * file-name, extra and freeing functions return fixed results.
 */
#include "support/environ.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "platform/process.h"

namespace kvl::support {

namespace {

// Values handed out, by name; a pointer stays valid until the same name is
// looked up again with a changed value.
std::map<std::string, std::string>& process_values() {
  static std::map<std::string, std::string> values;
  return values;
}

const char* process_value(const std::string& name) {
  const std::optional<std::string> v = platform::env_lookup(name);
  // An unset name gives null, but a copy from an earlier lookup stays, and so do pointers to it.
  if (!v) return nullptr;
  // Map nodes do not move, so adding other names leaves earlier pointers valid.
  std::string& slot = process_values()[name];
  if (slot != *v) slot = *v;
  return slot.c_str();
}

int write_origin(char* out, std::size_t size, const char* text) {
  if (out != nullptr && size > 0) std::snprintf(out, size, "%s", text);
  // The result depends on the text alone: 0 even when it was cut to size or out is null, -1 for
  // "".
  return text[0] != '\0' ? 0 : -1;
}

}  // namespace

const char* getvar(const char* name) {
  if (name == nullptr) return nullptr;
  return process_value(name);
}

const char* getpath(const char* name) {
  if (name == nullptr) return nullptr;
  // "X" looks up "XPATH".
  return process_value(std::string(name) + "PATH");
}

void load_environment() {}

int getvar_origin(char* out, std::size_t size, const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return write_origin(out, size, "");
  return write_origin(out, size, "from environment");
}

int getpath_origin(char* out, std::size_t size, const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return write_origin(out, size, "");
  const std::string text = "from environment '" + std::string(name) + "PATH'";
  return write_origin(out, size, text.c_str());
}

int load_file_names(const char*, const char*) { return -1; }
int load_extra(const char*, const char*) { return -1; }
const char* getfilename(const char*, const char*) { return nullptr; }
const char* getextra(const char*, const char*) { return nullptr; }
const char* getextra_entry(const char*, int) { return nullptr; }
int free_environment() { return 0; }
int free_file_names() { return 0; }
int free_extra() { return 0; }
MessageDb* environment_database() { return nullptr; }

}  // namespace kvl::support
