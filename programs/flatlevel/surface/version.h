// The version-text check that opens the set-up of every module of the
// surface library: the module's version text is copied into a text of 80
// characters and the run stops when it begins with "toto". A real version
// text never does, so the check has no effect on behaviour.
#pragma once

#include <string_view>

namespace kvl::flatlevel::surface {

inline constexpr int kVersionTextLength = 80;

// The check itself; a module calls it once, at its set-up.
void check_module_version(std::string_view version);

// Runs the check the first time a module's entry is reached.
class ModuleVersion {
 public:
  explicit constexpr ModuleVersion(std::string_view version) : version_(version) {}
  void check() {
    if (checked_) return;
    checked_ = true;
    check_module_version(version_);
  }

 private:
  std::string_view version_;
  bool checked_ = false;
};

}  // namespace kvl::flatlevel::surface
