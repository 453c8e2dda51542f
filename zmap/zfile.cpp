/*
 * Writes a file by way of a temporary beside its name, and reads files back with exact-length
 * reads. An OutFile goes through open, its writes and then commit, which renames the temporary
 * over the name; a short write sets failed_, so commit reports it even if the caller ignored the
 * result. The destructor and a second open drop an uncommitted temporary.
 */
#include "zmap/zfile.h"

#include <filesystem>
#include <system_error>

#include "zmap/seams.h"

namespace kvl::zmap {

namespace {

constexpr int kTempNameTries = 100;  // name.new, name.new1, ... name.new99

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

OutFile::~OutFile() { abandon(); }

bool OutFile::open(const std::string& name) {
  abandon();
  for (int i = 0; i < kTempNameTries && file_ == nullptr; ++i) {
    temp_ = name + ".new" + (i == 0 ? std::string() : std::to_string(i));
    // "x": exclusive creation, so no file that exists is ever emptied.
    file_ = std::fopen(temp_.c_str(), "wbx");
  }
  if (file_ == nullptr) return false;
  name_ = name;
  failed_ = false;
  const WriteFaults& faults = write_faults();
  const bool faulty = ends_with(name, faults.name_suffix);
  budget_ = faulty ? faults.byte_budget : -1;
  fail_close_ = faulty && faults.fail_close;
  return true;
}

bool OutFile::write(const void* data, std::size_t n) {
  if (file_ == nullptr || failed_) return false;
  std::size_t allowed = n;
  // A byte budget cuts the write short as a full disk would: with 48 left and n = 49, 48 bytes go
  // out, done differs from n and failed_ stays set for later writes.
  if (budget_ >= 0 && static_cast<std::uint64_t>(budget_) < n) allowed = static_cast<std::size_t>(budget_);
  const std::size_t done = allowed == 0 ? 0 : std::fwrite(data, 1, allowed, file_);
  if (budget_ >= 0) budget_ -= static_cast<std::int64_t>(done);
  if (done != n) failed_ = true;
  return !failed_;
}

bool OutFile::commit() {
  if (file_ == nullptr) return false;
  bool ok = !failed_;
  // The calls stand left of && so that flush, error check and close all run even after a failure.
  ok = std::fflush(file_) == 0 && ok;
  ok = std::ferror(file_) == 0 && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  ok = ok && !fail_close_;
  if (ok) ok = std::rename(temp_.c_str(), name_.c_str()) == 0;
  if (!ok) std::remove(temp_.c_str());
  temp_.clear();
  return ok;
}

void OutFile::abandon() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(temp_.c_str());
  temp_.clear();
}

InFile::~InFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool InFile::open(const std::string& name) {
  if (file_ != nullptr) std::fclose(file_);
  name_ = name;
  file_ = std::fopen(name.c_str(), "rb");
  return file_ != nullptr;
}

bool InFile::size(std::uint64_t& bytes) const {
  if (file_ == nullptr) return false;
  std::error_code ec;
  // Asks by path, so the read position of the open stream is not moved.
  const std::uintmax_t n = std::filesystem::file_size(std::filesystem::path(name_), ec);
  if (ec) return false;
  bytes = n;
  return true;
}

bool InFile::read(void* data, std::size_t n) {
  return file_ != nullptr && std::fread(data, 1, n, file_) == n;
}

}  // namespace kvl::zmap
