// Test helper: a table of variables and directory lists that stands in for
// the environment while it lives.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "support/environment/expand.h"

namespace kvl::support {

class NameTable {
 public:
  NameTable() {
    active() = this;
    old_ = set_name_source(&kSource);
  }
  ~NameTable() {
    set_name_source(old_);
    active() = nullptr;
  }
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;

  std::map<std::string, std::string> vars;
  std::map<std::string, std::string> paths;

 private:
  static NameTable*& active() {
    static NameTable* table = nullptr;
    return table;
  }
  static const char* find(std::map<std::string, std::string>& m, const char* name) {
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.c_str();
  }
  static const char* var(const char* name) { return find(active()->vars, name); }
  static const char* path(const char* name) { return find(active()->paths, name); }
  static int origin(char* out, std::size_t size, const char*, const char*) {
    std::snprintf(out, size, "from environment");
    return 0;
  }
  static constexpr NameSource kSource{var, path, origin, origin};
  const NameSource* old_ = nullptr;
};

// A host path with the system's backslashes.
inline std::string backslashed(std::string p) {
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

}  // namespace kvl::support
