// Line-stream files: text files read and written line by line on numbered
// slots (0 to 99), each written line ended by CR LF. Reads accept CR LF and LF
// line ends. Every failure is reported through the status alone.
//
// Open modes (the sign is ignored): 0 existing file, read and write; 1
// existing file, read; 2 created or emptied, read and write; 3 appended to,
// created when missing. Statuses: -12 cannot open (modes 0, 1, 3), cannot
// close, slot not open, no free slot; -13 bad mode, or a read buffer below 2
// bytes; -22 cannot create (mode 2); -23 end of file; -25 last line without
// line end; -26 write cut short; -42 the line did not fit the buffer (the
// rest comes with the next read).
#pragma once

#include "platform/files.h"
#include "platform/text.h"

namespace kvl::support {

inline constexpr int kLineStreamSlots = 100;
inline constexpr int kLineMax = 1024;  // names and lines passed in are cut to this

// Numeric entries: arguments by reference, texts blank-padded with their
// length.

// Opens the file named by the text (trailing blanks removed); slot -1 when
// it fails.
void c2open(int& slot, platform::CFText name, const int& mode, int& status);
// Writes the line without its trailing blanks (a line of blanks keeps one),
// then CR LF.
void c2write(const int& slot, platform::CFText line, int& status);
// Reads the next line into the buffer, cut to its length and blank-padded.
void c2readf(const int& slot, platform::FText line, int& status);
// Closes the slot; a failed close (-12) leaves the slot taken until a
// further close.
void c2close(const int& slot, int& status);

// Plain forms on NUL-terminated strings and values.

// Opens the named file with the mode; slot -1 when it fails.
void c2fopen(int& slot, const char* name, int mode, int& status);
// Registers an open stream: the lowest free slot, or -1 when all are taken
// (the stream is then closed).
int c2slot(platform::Stream&& stream);
// Writes the text and CR LF.
void c2wline(int slot, const char* text, int& status);
// Reads one line into the buffer of `size` bytes as a NUL-terminated string
// without its line end; at most size - 1 bytes of the line. A size below 2
// is refused with -13 (the buffer, when it has a byte, holds the empty
// string) and reads nothing.
void c2read(int slot, char* buffer, int size, int& status);
// Closes the slot's stream.
void c2fclose(int slot, int& status);

}  // namespace kvl::support
