// A job directory for tests: a fresh temporary tree with the installation
// home (KVLHOME, with its config directory), the job zone (KVLZONE), the base
// of the temporary directories (KVLTMP) and the configuration directory
// (KVLCONF). The tree is removed when the object goes, unless
// KVL_KEEP_TEST_DIRS is set.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvl::testing {

using EnvList = std::vector<std::pair<std::string, std::string>>;

class JobDir {
 public:
  JobDir();
  ~JobDir();
  JobDir(const JobDir&) = delete;
  JobDir& operator=(const JobDir&) = delete;

  const std::string& root() const { return root_; }
  std::string home() const { return root_ + "/home"; }
  std::string zone() const { return root_ + "/zone"; }
  std::string tmp() const { return root_ + "/tmp"; }
  std::string conf() const { return root_ + "/conf"; }

  // root + "/" + relative name.
  std::string path(std::string_view rel) const;
  // Writes a file (creating its directories); throws on failure.
  void write(std::string_view rel, std::string_view bytes) const;
  // Reads a whole file; throws when it cannot be read.
  std::string read(std::string_view rel) const;
  bool exists(std::string_view rel) const;
  void mkdir(std::string_view rel) const;
  std::vector<std::string> list(std::string_view rel) const;  // sorted names

  // KVLHOME, KVLZONE, KVLTMP and KVLCONF for this tree.
  EnvList env() const;
  // Sets those variables in this process (for code run in a child process).
  void apply_env() const;

 private:
  std::string root_;
};

}  // namespace kvl::testing
