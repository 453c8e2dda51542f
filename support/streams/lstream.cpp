#include "support/streams/lstream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "platform/status.h"

namespace kvl::support {

namespace {

using platform::Stream;

constexpr platform::OpenMode kModes[] = {
    platform::OpenMode::read_write,      // 0: existing file, read and write
    platform::OpenMode::read,            // 1: existing file, read
    platform::OpenMode::write_truncate,  // 2: created or emptied, read and write
    platform::OpenMode::append,          // 3: appended to, created when missing
};
constexpr int kCreateMode = 2;

// A slot is taken while it holds a stream; the stream is closed but the slot
// still taken after a failed close.
std::array<std::unique_ptr<Stream>, kLineStreamSlots>& slots() {
  static std::array<std::unique_ptr<Stream>, kLineStreamSlots> table;
  return table;
}

Stream* open_stream(int slot) {
  if (slot < 0 || slot >= kLineStreamSlots) return nullptr;
  Stream* s = slots()[static_cast<std::size_t>(slot)].get();
  return s != nullptr && s->is_open() ? s : nullptr;
}

// A text argument as a string: its first kLineMax characters without the
// trailing blanks, keeping the first character (a text of blanks becomes one
// blank), up to its first NUL.
std::string text_argument(platform::CFText t) {
  std::size_t n = static_cast<std::size_t>(std::min(t.len, kLineMax));
  std::string s(t.data != nullptr ? t.data : "", t.data != nullptr ? n : 0);
  n = s.size();
  while (n > 1 && s[n - 1] == ' ') --n;
  s.resize(n);
  if (const auto z = s.find('\0'); z != std::string::npos) s.resize(z);
  return s;
}

}  // namespace

void c2fopen(int& slot, const char* name, int mode, int& status) {
  status = platform::kOk;
  if (mode <= -4 || mode >= 4) {
    status = platform::kWrongUse;
    slot = -1;
    return;
  }
  const int m = mode < 0 ? -mode : mode;
  Stream s;
  if (name == nullptr || !s.open(name, kModes[m])) {
    status = m == kCreateMode ? platform::kCannotCreate : platform::kNotOpen;
    slot = -1;
    return;
  }
  slot = c2slot(std::move(s));
  if (slot < 0) status = platform::kNotOpen;
}

int c2slot(Stream&& stream) {
  Stream taken(std::move(stream));  // closed on return when no slot is free
  auto& table = slots();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == nullptr) {
      table[i] = std::make_unique<Stream>(std::move(taken));
      return static_cast<int>(i);
    }
  }
  return -1;
}

void c2wline(int slot, const char* text, int& status) {
  Stream* s = open_stream(slot);
  if (s == nullptr) {
    status = platform::kNotOpen;
    return;
  }
  status = platform::kOk;
  const std::size_t n = text != nullptr ? std::strlen(text) : 0;
  if (s->write(text, n) < n) {
    status = platform::kWriteShort;
    return;
  }
  if (s->write("\r\n", 2) < 2) status = platform::kWriteShort;
}

void c2read(int slot, char* buffer, int size, int& status) {
  Stream* s = open_stream(slot);
  if (s == nullptr) {
    status = platform::kNotOpen;
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return;
  }
  // A buffer without room for one byte besides the terminator could never
  // take a byte of the line: refused, the stream stays where it is.
  if (buffer == nullptr || size < 2) {
    status = platform::kWrongUse;
    if (buffer != nullptr && size == 1) buffer[0] = '\0';
    return;
  }
  status = platform::kOk;
  int count = 0;
  int last = -1;
  while (count < size - 1) {
    const int c = s->get();
    if (c < 0) {
      status = platform::kReadShort;
      break;
    }
    buffer[count++] = static_cast<char>(c);
    last = c;
    if (c == '\n') break;
  }
  if (count == size - 1 && last != '\n') {
    // The buffer is full: the rest of the line comes with the next reads.
    status = platform::kNameTooLong;
    while (count > 0 && buffer[count - 1] == '\r') --count;
    buffer[count] = '\0';
    return;
  }
  if (count == 0 && status == platform::kReadShort) {
    status = platform::kEndOfFile;
    buffer[0] = '\0';
    return;
  }
  // One LF and every CR before it; a cut-short last line keeps its status.
  bool lf_removed = false;
  while (count > 0) {
    const char b = buffer[count - 1];
    if (b == '\n' && !lf_removed) {
      lf_removed = true;
    } else if (b != '\r') {
      break;
    }
    --count;
  }
  buffer[count] = '\0';
}

void c2fclose(int slot, int& status) {
  if (slot < 0 || slot >= kLineStreamSlots || slots()[static_cast<std::size_t>(slot)] == nullptr) {
    status = platform::kNotOpen;
    return;
  }
  auto& entry = slots()[static_cast<std::size_t>(slot)];
  if (!entry->is_open()) {
    // Closed already by a close that failed: nothing more can be lost, so
    // the slot is given back.
    entry.reset();
    status = platform::kNotOpen;
    return;
  }
  if (entry->close()) {
    entry.reset();
    status = platform::kOk;
  } else {
    status = platform::kNotOpen;
  }
}

void c2open(int& slot, platform::CFText name, const int& mode, int& status) {
  const std::string n = text_argument(name);
  c2fopen(slot, n.c_str(), mode, status);
}

void c2write(const int& slot, platform::CFText line, int& status) {
  const std::string text = text_argument(line);
  c2wline(slot, text.c_str(), status);
}

void c2readf(const int& slot, platform::FText line, int& status) {
  char buffer[kLineMax];
  c2read(slot, buffer, kLineMax, status);
  if (status == platform::kNotOpen) buffer[0] = '\0';
  const std::size_t n = std::strlen(buffer);
  platform::copy(line, std::string_view(buffer, n));
}

void c2close(const int& slot, int& status) { c2fclose(slot, status); }

}  // namespace kvl::support
