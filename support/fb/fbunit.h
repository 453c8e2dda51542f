// fb units: the unit table, the current unit, opening and creating
// sequential and direct fb files, closing them and the end-of-program sweep.
//
// Units are numbered from 1 and live in chunks of 16 (newest chunk first).
// Entries take every argument by reference; a text travels as a view with
// its length. On success the opens leave the status variable alone (callers
// set it to 0 first); on failure they write the status there.
//
// fb units and the numbered run-time units are separate number spaces.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/text.h"
#include "support/fb/fbformat.h"

namespace kvl::support {

// A resizable byte block on the platform heap (so that the heap-fault seam
// reaches it). resize keeps the content; on failure the old block stays.
class FbBuffer {
 public:
  FbBuffer() = default;
  ~FbBuffer();
  FbBuffer(const FbBuffer&) = delete;
  FbBuffer& operator=(const FbBuffer&) = delete;

  bool resize(std::int32_t size);
  void release();
  unsigned char* data() { return data_; }
  const unsigned char* data() const { return data_; }
  std::int32_t size() const { return size_; }

 private:
  unsigned char* data_ = nullptr;
  std::int32_t size_ = 0;
};

// One unit descriptor.
struct FbUnit {
  bool in_use = false;
  bool swapped = false;  // the file is big-endian ("LVRK")
  bool pending = false;  // a record was begun and is not yet written
  unsigned char mode = 0;  // 1 read, 2 create, 3 update
  int kept = 0;            // the last status set for this unit
  int* status_var = nullptr;  // registered by the last entry that selected the unit
  platform::Stream file;
  std::string name;
  FbHeader header;  // in host form
  std::int32_t position = 0;      // offset at which the next frame or record begins
  std::int32_t record_index = 0;  // sequential: records passed; direct: record in the buffer
  std::int64_t stream_offset = -1;  // where the stream stands (-1: unknown, seek first)
  std::int16_t next_prev = 0;     // previous length for the next record written
  FbBuffer buffer;                // record buffer
  std::int32_t cursor = 0;        // item cursor (offset into the buffer)
  FbBuffer template_record;       // direct files: the record every new one starts from
  std::string descriptor;         // at most 63 characters
  std::int32_t desc_cursor = 0;
  char run_letter = 'X';          // 'X': no current run
  std::int32_t run_count = 0;
  std::int32_t record_length = 0;  // direct: fixed length; sequential: length read
  std::int64_t seeks = 0;          // seeks issued on the file (statistics)
  // A record whose frame offset a walk has found; frames never move while
  // the file is open, so later walks may start there.
  std::int32_t walk_record = 0;
  std::int64_t walk_offset = 0;

  bool sequential() const { return header.kind == kFbKindSequential; }
  bool has_descriptor() const { return header.descriptor_flag != 0; }
};

// The current unit: set by every open and every record-level entry; the
// typed put and get act on it. Closing a unit leaves it as it is.
extern int fb_cur_unit;
extern FbUnit* fb_cur_desc;

// Descriptor of the unit, creating its chunk; none for 0 or less (or when
// the chunk cannot be had).
FbUnit* fb_desc(int unit);

// A free unit number (newest chunk first), or -41.
int fb_free_unit();

// A free unit and status 0; on failure unit 0 and the status.
void kfbunit(int& unit, int& status);

// Opens a sequential file. unit 0 asks for a free unit (written back).
// Mode 1 read, 2 create or truncate, 3 update at the end. Modes 1 and 3
// check the record count against word 8 (the last frame): when a walk of
// the counted frames does not land there, the records are counted anew by
// walking the frames to the end of the file. Mode 3 gives -25 when the last
// record is cut short or corrupt (an append would leave a hole or write
// over it); mode 1 then still reads the records before it.
void fbopens(int& unit, platform::CFText name, const int& mode, int& status);

// Opens a direct file with the record form `descriptor` ("15R", "2I, 3R").
// Mode 1 read, 2 delete and create anew, 3 update (created when missing).
void fbopend(int& unit, platform::CFText name, const int& mode, platform::CFText descriptor,
             int& status);

// Writes a begun record, the header (unless opened for reading) and closes
// the file: 0, -11, -12, or the failure of the pending record (the unit
// stays open) or -26 when the header, the flush or the close failed.
int fb_close(int unit);
void kfbclose(const int& unit, int& status);

// Closes every open unit (header byte 156 set to 1) and releases the table.
// Registered as the fb stage of the ordered shutdown.
void fb_closeall();

// Ends the program with exit code 1 through the ordered shutdown.
[[noreturn]] void fb_abort();

}  // namespace kvl::support
