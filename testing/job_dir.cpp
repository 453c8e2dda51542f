/*
 * Builds a temporary directory tree and works on its files by names relative to the root. The
 * constructor makes the tree, and path() puts root_ before each name that write, read, exists,
 * mkdir and list take. env() derives its variables from the same root, and apply_env() sets them
 * in the process.
 */
#include "testing/job_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvl::testing {

namespace fs = std::filesystem;

JobDir::JobDir() {
  std::string pattern = (fs::temp_directory_path() / "kvl-job-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so pattern holds the real directory name
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  for (const char* d : {"home", "home/config", "zone", "tmp", "conf"}) fs::create_directories(fs::path(root_) / d);
}

JobDir::~JobDir() {
  if (std::getenv("KVL_KEEP_TEST_DIRS") != nullptr) return;
  std::error_code ec;
  // This form reports failure through ec instead of throwing, since an exception leaving a
  // destructor ends the program.
  fs::remove_all(root_, ec);
}

std::string JobDir::path(std::string_view rel) const { return root_ + "/" + std::string(rel); }

void JobDir::write(std::string_view rel, std::string_view bytes) const {
  const fs::path p = path(rel);
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::string JobDir::read(std::string_view rel) const {
  std::ifstream f(path(rel), std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path(rel));
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool JobDir::exists(std::string_view rel) const { return fs::exists(path(rel)); }

void JobDir::mkdir(std::string_view rel) const { fs::create_directories(path(rel)); }

std::vector<std::string> JobDir::list(std::string_view rel) const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path(rel))) names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so unsorted names could differ between runs.
  std::sort(names.begin(), names.end());
  return names;
}

EnvList JobDir::env() const {
  return {{"KVLHOME", home()}, {"KVLZONE", zone()}, {"KVLTMP", tmp()}, {"KVLCONF", conf()}};
}

void JobDir::apply_env() const {
  // The 1 replaces values that are already set.
  for (const auto& [k, v] : env()) ::setenv(k.c_str(), v.c_str(), 1);
}

}  // namespace kvl::testing
