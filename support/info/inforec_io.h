// Record access for the information files on an open sequential fb unit:
// the few raw steps that the typed record lists do not offer (the head of a
// record, its status byte) and the typed reads and writes of one record.
#pragma once

#include <string>

#include "support/info/inforec.h"

namespace kvl::support {

struct RecordHead {
  char status = ' ';
  char code[3] = {'?', '?', '\0'};
  std::string descriptor;
  int room = 0;  // body length - descriptor length - 4
};

// Forgets the record offsets learnt by the walks (a file was opened or
// closed).
void io_forget_frames();
// Records in the unit's file, or a negative status.
int io_record_count(int unit);
// Positions on record n (the record must exist): 0 or a negative status.
int io_position(int unit, int n);
// Reads record k's frame, descriptor, status byte and code.
int io_read_head(int unit, int k, RecordHead& head);
// Rewrites record k's status byte in place.
int io_write_status(int unit, int k, char status);
// Reads record k with the descriptor into the item (texts without 0x01).
int io_read_item(int unit, int k, const char* descriptor, InfoPayload p, InfoItem& item);
// Writes a live record of the code: k > 0 over record k, else appended; k
// becomes the record number. Texts are padded with 0x01 to 80, 160 or 240.
int io_write_item(int unit, int& k, const char* descriptor, const char* code, InfoPayload p,
                  const InfoItem& item);

}  // namespace kvl::support
