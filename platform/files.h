// Files and names. Names come in as the system writes them, with
// backslashes; each '\' becomes '/' before the operating system sees it.
// Opens are case-sensitive. Every operation reports failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvl::platform {

// The name as the operating system takes it.
std::string host_path(std::string_view name);

enum class OpenMode {
  read,            // existing file, read only
  write_truncate,  // create or empty, read and write
  read_write,      // existing file, read and write
  append,          // create when missing; every write goes to the end
};

enum class Whence { set, current, end };

// A buffered binary stream. Text is written and read as bytes; line ends
// are the caller's business.
class Stream {
 public:
  Stream() = default;
  ~Stream();
  Stream(Stream&& other) noexcept;
  Stream& operator=(Stream&& other) noexcept;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool open(std::string_view name, OpenMode mode);
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  // Reads up to n bytes; returns the count. A count below n means end of
  // file or an error: failed() tells which.
  std::size_t read(void* buf, std::size_t n);
  // Next byte, or -1 at end of file or on error.
  int get() {
    if (mode_ == Mode::reading && rpos_ < rlen_) return static_cast<unsigned char>(buf_[rpos_++]);
    return get_slow();
  }
  // Next byte without taking it, or -1.
  int peek();

  // Writes n bytes; returns the count taken. A count below n is a failure.
  std::size_t write(const void* buf, std::size_t n);
  bool write_all(const void* buf, std::size_t n) { return write(buf, n) == n; }
  bool write_all(std::string_view s) { return write_all(s.data(), s.size()); }

  bool seek(std::int64_t offset, Whence whence = Whence::set);
  std::int64_t tell() const;  // -1 when not open
  // Cuts the file at `length` bytes (pending writes go out first).
  bool truncate(std::int64_t length);
  std::int64_t size();  // -1 on failure

  bool flush();
  // Flushes and closes; false when anything failed (the stream is closed in
  // every case).
  bool close();

  bool failed() const { return failed_; }
  bool at_eof() const { return eof_; }
  void clear_state() { failed_ = eof_ = false; }

 private:
  enum class Mode { idle, reading, writing };
  int get_slow();
  bool fill();
  bool drain();          // writes out pending bytes
  bool leave_reading();  // moves the OS offset back to the logical position
  bool raw_write(const char* p, std::size_t n);

  int fd_ = -1;
  std::string name_;
  bool appending_ = false;
  bool faulty_ = false;  // the write-fault seam applies to this stream
  Mode mode_ = Mode::idle;
  std::int64_t os_pos_ = 0;  // offset of the OS file position
  std::vector<char> buf_;
  std::size_t rpos_ = 0, rlen_ = 0;  // read window
  std::size_t wlen_ = 0;             // pending write bytes
  bool failed_ = false;
  bool eof_ = false;
  bool write_failed_ = false;  // some write was lost: close reports it
};

struct FileInfo {
  bool is_directory = false;
  std::int64_t modified = 0;  // seconds since the epoch
  std::int64_t size = 0;
};

std::optional<FileInfo> stat_file(std::string_view name);
bool file_exists(std::string_view name);

enum class CreateResult { ok, exists, other };
// Creates the file only when it does not exist yet, opened read-write.
CreateResult create_exclusive(std::string_view name, Stream& out);

bool remove_file(std::string_view name);
// Renames, replacing the target when it exists.
bool rename_file(std::string_view from, std::string_view to);

enum class MkdirResult { ok, exists, access_denied, other };
MkdirResult make_directory(std::string_view name);

// Names in a directory, without "." and "..", in no particular order.
std::optional<std::vector<std::string>> list_directory(std::string_view name);

std::optional<std::string> current_directory();

// Sets a file's modification time (tests of time-limited locks use it).
bool set_modified_time(std::string_view name, std::int64_t seconds);

// Test seam: makes writes fail. The budget counts the bytes that writes on
// matching streams may still take; a write past it is cut short and fails.
// With fail_flush every flush and close of a matching stream fails (a full
// disk seen at close). Only streams opened after the call whose names end
// with `name_suffix` are affected (all when it is empty).
struct WriteFaults {
  std::int64_t byte_budget = -1;  // -1: no limit
  bool fail_flush = false;
  std::string name_suffix;
};
void set_write_faults(WriteFaults faults);
void clear_write_faults();

}  // namespace kvl::platform
