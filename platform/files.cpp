/*
 * Buffered byte streams over POSIX descriptors, with thin wrappers for path, directory and file
 * time calls. A stream has one buffer that serves either reading or writing; mode_ says which, and
 * os_pos_ follows the kernel's offset so the logical position can be computed from it. Reads
 * refill through fill(), writes gather in the buffer and leave through drain() and raw_write().
 * Changing direction passes through idle, which writes pending bytes out or moves the offset back
 * first. Process-wide fault settings, looked up at open and again at write and flush, can make
 * chosen streams fail like a full disk.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kvl::platform {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

struct FaultState {
  bool active = false;
  WriteFaults faults;
};

FaultState& fault_state() {
  static FaultState& s = *new FaultState;  // never destroyed: shutdown hooks write files
  return s;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

void set_write_faults(WriteFaults faults) {
  fault_state().active = true;
  fault_state().faults = std::move(faults);
}

// Streams opened while faults were set keep faulty_, but each use also tests active, so clearing
// here stops their faults at once.
void clear_write_faults() { fault_state() = FaultState{}; }

std::string host_path(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

Stream::~Stream() { (void)close(); }

// The default member values give fd_ = -1, so the close() inside the assignment has nothing to do.
Stream::Stream(Stream&& o) noexcept { *this = std::move(o); }

Stream& Stream::operator=(Stream&& o) noexcept {
  if (this != &o) {
    (void)close();
    fd_ = o.fd_;
    name_ = std::move(o.name_);
    appending_ = o.appending_;
    faulty_ = o.faulty_;
    mode_ = o.mode_;
    os_pos_ = o.os_pos_;
    buf_ = std::move(o.buf_);
    rpos_ = o.rpos_;
    rlen_ = o.rlen_;
    wlen_ = o.wlen_;
    failed_ = o.failed_;
    eof_ = o.eof_;
    write_failed_ = o.write_failed_;
    // The source must look closed, or its destructor would close the descriptor this stream now
    // owns.
    o.fd_ = -1;
    o.mode_ = Mode::idle;
    o.rpos_ = o.rlen_ = o.wlen_ = 0;
  }
  return *this;
}

bool Stream::open(std::string_view name, OpenMode mode) {
  (void)close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::read: flags |= O_RDONLY; break;
    case OpenMode::write_truncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::read_write: flags |= O_RDWR; break;
    case OpenMode::append: flags |= O_RDWR | O_CREAT | O_APPEND; break;
  }
  const std::string path = host_path(name);
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st{};
  // A directory can be opened read-only without error, so it is refused here. errno is set after
  // ::close, which could overwrite it.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return false;
  }
  fd_ = fd;
  name_ = std::string(name);
  appending_ = mode == OpenMode::append;
  const FaultState& fs = fault_state();
  // Decided once per open and matched against the name as given, before backslashes are converted.
  faulty_ = fs.active && ends_with(name_, fs.faults.name_suffix);
  mode_ = Mode::idle;
  os_pos_ = 0;
  // O_APPEND moves the offset only when a write happens; going to the end now makes tell() right
  // from the start.
  if (appending_) {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    os_pos_ = end < 0 ? 0 : end;
  }
  buf_.resize(kBufferSize);
  rpos_ = rlen_ = wlen_ = 0;
  failed_ = eof_ = write_failed_ = false;
  return true;
}

// A single ::write may take part of the data, so this loops until all n bytes are out or an error
// occurs.
bool Stream::raw_write(const char* p, std::size_t n) {
  if (faulty_ && fault_state().active && fault_state().faults.fail_flush) {
    errno = ENOSPC;
    return false;
  }
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Leaves the stream idle with nothing pending even on failure: the bytes are dropped, not retried,
// and write_failed_ remembers the loss.
bool Stream::drain() {
  if (mode_ != Mode::writing) return true;
  bool ok = true;
  if (wlen_ > 0) {
    ok = raw_write(buf_.data(), wlen_);
    // In append mode the kernel writes at the current end of file, which another writer may have
    // moved, so the new offset is asked for rather than added up.
    if (appending_) {
      const off_t cur = ::lseek(fd_, 0, SEEK_CUR);
      os_pos_ = cur < 0 ? os_pos_ + static_cast<std::int64_t>(wlen_) : cur;
    } else {
      os_pos_ += static_cast<std::int64_t>(wlen_);
    }
    wlen_ = 0;
  }
  mode_ = Mode::idle;
  if (!ok) failed_ = write_failed_ = true;
  return ok;
}

// The kernel is ahead of the caller by the unread part of the window. After a 100-byte fill with
// 10 bytes taken, os_pos_ is 100 and the logical position 10; without the seek a following write
// would land at 100.
bool Stream::leave_reading() {
  if (mode_ != Mode::reading) return true;
  const std::int64_t logical = os_pos_ - static_cast<std::int64_t>(rlen_ - rpos_);
  rpos_ = rlen_ = 0;
  mode_ = Mode::idle;
  if (logical != os_pos_) {
    if (::lseek(fd_, logical, SEEK_SET) < 0) {
      failed_ = true;
      return false;
    }
    os_pos_ = logical;
  }
  return true;
}

// Replaces the whole read window, so callers use it when no unread bytes are left. False means end
// of file or an error, told apart by eof_ and failed_.
bool Stream::fill() {
  if (fd_ < 0) {
    failed_ = true;
    return false;
  }
  if (mode_ == Mode::writing && !drain()) return false;
  mode_ = Mode::reading;
  rpos_ = rlen_ = 0;
  ssize_t got;
  do {
    got = ::read(fd_, buf_.data(), buf_.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    failed_ = true;
    return false;
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  rlen_ = static_cast<std::size_t>(got);
  os_pos_ += got;
  return true;
}

int Stream::get_slow() {
  if (mode_ == Mode::reading && rpos_ < rlen_) return static_cast<unsigned char>(buf_[rpos_++]);
  if (!fill()) return -1;
  return static_cast<unsigned char>(buf_[rpos_++]);
}

int Stream::peek() {
  if (!(mode_ == Mode::reading && rpos_ < rlen_) && !fill()) return -1;
  return static_cast<unsigned char>(buf_[rpos_]);
}

std::size_t Stream::read(void* out, std::size_t n) {
  char* p = static_cast<char*>(out);
  std::size_t done = 0;
  while (done < n) {
    if (!(mode_ == Mode::reading && rpos_ < rlen_) && !fill()) break;
    const std::size_t k = std::min(n - done, rlen_ - rpos_);
    std::memcpy(p + done, buf_.data() + rpos_, k);
    rpos_ += k;
    done += k;
  }
  return done;
}

std::size_t Stream::write(const void* in, std::size_t n) {
  if (fd_ < 0) {
    failed_ = true;
    return 0;
  }
  if (mode_ == Mode::reading && !leave_reading()) return 0;
  std::size_t allowed = n;
  // The budget is shared by all matching streams. With 10 left and n = 16, 10 bytes are buffered,
  // the budget drops to 0, and the call returns 10 with the failure flags set.
  if (faulty_ && fault_state().active && fault_state().faults.byte_budget >= 0) {
    auto& budget = fault_state().faults.byte_budget;
    allowed = static_cast<std::size_t>(std::min<std::int64_t>(budget, static_cast<std::int64_t>(n)));
    budget -= static_cast<std::int64_t>(allowed);
  }
  mode_ = Mode::writing;
  const char* p = static_cast<const char*>(in);
  std::size_t done = 0;
  while (done < allowed) {
    if (wlen_ == buf_.size() && !drain()) return done;
    // drain() sets the mode to idle, so it has to be set again before more bytes are buffered, or
    // they would not count as pending.
    mode_ = Mode::writing;
    const std::size_t k = std::min(allowed - done, buf_.size() - wlen_);
    std::memcpy(buf_.data() + wlen_, p + done, k);
    wlen_ += k;
    done += k;
  }
  if (allowed < n) {
    failed_ = write_failed_ = true;
    errno = ENOSPC;
  }
  return done;
}

std::int64_t Stream::tell() const {
  if (fd_ < 0) return -1;
  switch (mode_) {
    case Mode::reading: return os_pos_ - static_cast<std::int64_t>(rlen_ - rpos_);
    case Mode::writing: return os_pos_ + static_cast<std::int64_t>(wlen_);
    case Mode::idle: break;
  }
  return os_pos_;
}

bool Stream::seek(std::int64_t offset, Whence whence) {
  if (fd_ < 0) return false;
  std::int64_t target = offset;
  if (whence == Whence::current) target = tell() + offset;
  if (whence == Whence::end) {
    // size() drains first, so bytes still in the buffer count towards the end.
    const std::int64_t sz = size();
    if (sz < 0) return false;
    target = sz + offset;
  }
  if (target < 0) return false;
  eof_ = false;
  // Inside the read window: move within the buffer.
  if (mode_ == Mode::reading) {
    const std::int64_t start = os_pos_ - static_cast<std::int64_t>(rlen_);
    // With os_pos_ = 300 and a 100-byte window, start is 200 and target 250 gives rpos_ = 50. A
    // target equal to os_pos_ is allowed too: the window is then used up and the next read refills
    // it.
    if (target >= start && target <= os_pos_) {
      rpos_ = static_cast<std::size_t>(target - start);
      return true;
    }
    rpos_ = rlen_ = 0;
    mode_ = Mode::idle;
  }
  if (mode_ == Mode::writing && !drain()) return false;
  if (::lseek(fd_, target, SEEK_SET) < 0) {
    failed_ = true;
    return false;
  }
  os_pos_ = target;
  return true;
}

bool Stream::truncate(std::int64_t length) {
  if (fd_ < 0) return false;
  // Besides sending pending writes, this drops the read window, which could hold bytes beyond the
  // cut.
  if (!drain() || !leave_reading()) return false;
  if (::ftruncate(fd_, length) != 0) {
    failed_ = write_failed_ = true;
    return false;
  }
  return true;
}

std::int64_t Stream::size() {
  if (fd_ < 0) return -1;
  // fstat sees what the kernel has, so pending bytes go out first. A read window is left as it is.
  if (!drain()) return -1;
  struct stat st{};
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool Stream::flush() {
  if (fd_ < 0) return false;
  const bool ok = drain();
  if (faulty_ && fault_state().active && fault_state().faults.fail_flush) {
    failed_ = write_failed_ = true;
    return false;
  }
  return ok;
}

bool Stream::close() {
  if (fd_ < 0) return false;
  bool ok = drain();
  if (::close(fd_) != 0) ok = false;
  // clear_state() does not reset write_failed_, so a write lost earlier is still reported here.
  if (write_failed_) ok = false;
  fd_ = -1;
  mode_ = Mode::idle;
  rpos_ = rlen_ = wlen_ = 0;
  buf_.clear();
  buf_.shrink_to_fit();
  return ok;
}

// Any stat failure gives nullopt, such as a directory on the path that may not be searched, not
// just a missing file.
std::optional<FileInfo> stat_file(std::string_view name) {
  struct stat st{};
  if (::stat(host_path(name).c_str(), &st) != 0) return std::nullopt;
  FileInfo info;
  info.is_directory = S_ISDIR(st.st_mode);
  info.modified = static_cast<std::int64_t>(st.st_mtime);
  info.size = static_cast<std::int64_t>(st.st_size);
  return info;
}

bool file_exists(std::string_view name) { return stat_file(name).has_value(); }

CreateResult create_exclusive(std::string_view name, Stream& out) {
  const std::string path = host_path(name);
  int fd;
  do {
    // O_EXCL makes the test and the creation one step: when several processes try the same name,
    // one gets ok and the others exists.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EEXIST ? CreateResult::exists : CreateResult::other;
  ::close(fd);
  // Reopen through the stream so that buffering and the fault seam apply.
  if (!out.open(name, OpenMode::read_write)) {
    ::unlink(path.c_str());  // leave nothing behind that looks like a held file
    return CreateResult::other;
  }
  return CreateResult::ok;
}

bool remove_file(std::string_view name) { return ::unlink(host_path(name).c_str()) == 0; }

bool rename_file(std::string_view from, std::string_view to) {
  return ::rename(host_path(from).c_str(), host_path(to).c_str()) == 0;
}

MkdirResult make_directory(std::string_view name) {
  if (::mkdir(host_path(name).c_str(), 0777) == 0) return MkdirResult::ok;
  switch (errno) {
    // Also the result when the name belongs to a plain file, so exists does not prove there is a
    // directory.
    case EEXIST: return MkdirResult::exists;
    case EACCES:
    case EPERM:
    case EROFS: return MkdirResult::access_denied;
    default: return MkdirResult::other;
  }
}

std::optional<std::vector<std::string>> list_directory(std::string_view name) {
  DIR* d = ::opendir(host_path(name).c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> names;
  // readdir returns null both at the end and on error; errno, cleared beforehand, tells them
  // apart. It is read before closedir can change it.
  errno = 0;
  while (struct dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    names.emplace_back(n);
  }
  const bool failed = errno != 0;
  ::closedir(d);
  if (failed) return std::nullopt;
  return names;
}

std::optional<std::string> current_directory() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    // ERANGE means the path did not fit. The buffer doubles from 4096 bytes, and the last attempt
    // is made with 2 MiB.
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

bool set_modified_time(std::string_view name, std::int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = 0;
  // utimensat takes access time first and modification time second; both get the same whole
  // second.
  times[1] = times[0];
  return ::utimensat(AT_FDCWD, host_path(name).c_str(), times, 0) == 0;
}

}  // namespace kvl::platform
