// Opens arbitrary bytes as an fb file, sequential and direct, and reads every
// record with the typed gets its descriptor names; positions and reads
// through the typed record lists; and appends one record in update mode.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_file.h"
#include "platform/files.h"
#include "support/fb/fbformat.h"
#include "support/fb/fbio.h"
#include "support/fb/fbseq.h"
#include "support/fb/fbunit.h"

namespace {

using namespace kvl::support;
using kvl::platform::ftext;

// Takes every item of the record in the buffer, run by run.
void take_items(const FbUnit& u) {
  char text[300];
  // Only whole runs of kFbRunWidth characters are parsed, so a shorter tail of the descriptor is
  // left alone and the parser is never handed a partial run.
  for (std::size_t r = 0; r + kFbRunWidth <= u.descriptor.size(); r += kFbRunWidth) {
    int count;
    char letter;
    if (!fb_parse_run(u.descriptor.data() + r, count, letter)) return;
    for (int k = 0; k < count; ++k) {
      std::int32_t i;
      std::int16_t w;
      float f;
      double d;
      int rc = 0;
      switch (letter) {
        case 'L': rc = fbgetl(i); break;
        case 'C': rc = fbgetc(kvl::platform::FText(text, 1)); break;
        case 'W': rc = fbgetw(w); break;
        case 'I': rc = fbgeti(i); break;
        case 'R': rc = fbgetr(f); break;
        case 'D': rc = fbgetd(d); break;
        // The length cycles from 1 to 299 and so stays within the 300 characters of text: k = 298
        // asks for 299, k = 299 for 1 again.
        case 'S': rc = fbgets(kvl::platform::FText(text, 1 + k % 299)); break;
        default: return;
      }
      // A result of -32 lets the walk go on to the next item; any other nonzero result ends it for
      // the whole record, not just for this run.
      if (rc != 0 && rc != -32) return;
    }
  }
}

void read_sequential(const std::string& name) {
  int unit = 0, status = 0;
  fbopens(unit, ftext(name), 1, status);
  if (status != 0) return;
  // The cap of 512 reads ends the loop even if the status never turns nonzero.
  for (int reads = 0; reads < 512; ++reads) {
    status = 0;
    fbread(unit, status);
    if (status != 0) break;
    take_items(*fb_desc(unit));
  }
  // Numbers 1 to 39 are tried whatever ended the loop above, so they may lie beyond the records
  // that were read. Status is cleared once per number: each seqget starts with what the call
  // before it left there.
  for (int n = 1; n < 40; ++n) {
    status = 0;
    seqpos(unit, n, status);
    int size = 0;
    seqtaille(unit, n, size);
    char c[3];
    std::int32_t v;
    char area[256];
    // One target per item: 001C takes c[0], 002C takes c[1] and c[2], and the last run takes area
    // or, below, v.
    const SeqOut out[] = {seq::out(c[0]), seq::out(c[1]), seq::out(c[2]), seq::out_text(area, 256)};
    seqget(unit, n, "001C 002C 001S ", status, out);
    const SeqOut out_i[] = {seq::out(c[0]), seq::out(c[1]), seq::out(c[2]), seq::out(v)};
    seqget(unit, n, "001C 002C 001I ", status, out_i);
  }
  fb_close(unit);
}

void append_sequential(const std::string& name) {
  int unit = 0, status = 0;
  fbopens(unit, ftext(name), 3, status);
  if (status != 0) return;
  int n = 0;
  const std::int32_t v = 5;
  const SeqIn in[] = {seq::in(v)};
  seqput(unit, n, "001I ", status, in);
  n = 1;
  seqput(unit, n, "001I ", status, in);
  fb_close(unit);
}

void read_direct(const std::string& name, const char* desc) {
  int unit = 0, status = 0;
  fbopend(unit, ftext(name), 1, ftext(desc), status);
  if (status != 0) return;
  for (int n = 0; n < 256; ++n) {
    status = 0;
    fbreadd(unit, n, status);
    if (status != 0) break;
    take_items(*fb_desc(unit));
  }
  fb_close(unit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvl::fuzz::ScratchFile scratch("fb");
  const std::string& name = scratch.path();
  if (!scratch.write(data, size)) return 0;
  read_sequential(name);
  for (const char* desc : {"12R", "I", "2I,3R", "L C W D"}) read_direct(name, desc);
  // The append changes the scratch file, so it follows the reads of the plain input; the last pass
  // then reads the file as the append left it.
  append_sequential(name);
  read_sequential(name);
  return 0;
}
