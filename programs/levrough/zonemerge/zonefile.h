// Reading the zone files $TMP/zone<k>.tmp back: the header line
// "(f10.3,2i10,i6)" (the tool radius and three zeros, not used) and the
// toolpath lines that ecores writes ("(3f10.3,i6)", or "(3f10.2,i6)" for
// large values).
//
// Lines are read by the columns of that layout: x in columns 1 to 10, y in
// 11 to 20, z in 21 to 30, the code in 31 to 36 (the header likewise), so
// that fields that fill their ten columns (coordinates of 100000 and more)
// read right. Columns beyond 36 are not read; blank lines are passed over.
// A line whose four fields do not all hold a number (an empty field, the
// asterisks of a field that overflowed, letters, a real that is not finite)
// fails with "<name>: record <n> cannot be read", lines counted from 1; so
// does a file without a header line.
//
// Loading a zone: a record with x >= 99990 or with the rapid code ends the
// current pass (rapid and marker records are not kept); every other record
// is a point of the current pass. A zone that would hold more than
// kMaxZonePoints points or kMaxZonePasses passes is not loaded: it is
// copied verbatim (copzone).
#pragma once

#include <string>
#include <string_view>

#include "programs/levrough/zonemerge/passes.h"
#include "programs/workfiles/reader.h"

namespace kvl::levrough {

inline constexpr int kMaxZonePoints = 399999;
inline constexpr int kMaxZonePasses = 9999;

struct ZoneRecord {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  int code = 0;
};

class ZoneFileReader : public workfiles::WorkFileReader {
 public:
  // Opens the file (a system name such as "$TMP/zone3.tmp") on a free
  // unit; false when it does not open.
  bool open(std::string_view name);
  // The header line.
  workfiles::Next header();
  // The next toolpath line.
  workfiles::Next next(ZoneRecord& r);
  // Back to the start of the file, then the header line.
  workfiles::Next restart();

 private:
  workfiles::Next next_line(std::string_view& line);
  std::string name_;
};

enum class ZoneLoad { loaded, over_limits, failed };

// Reads the zone's passes from an open reader, after its header. The move
// codes are those of zp (cut, plunge) and `rapid`.
ZoneLoad load_zone(ZoneFileReader& reader, const int& rapid, ZonePasses& zp);

// The current point of the merge: (99999, 99999, 99999) when none. An x
// above 90000 is no point; a z of 99990 or more is no height.
struct CurrentPoint {
  float x = 99999.0f;
  float y = 99999.0f;
  float z = 99999.0f;
  bool has_point() const { return !(x > 90000.0f); }
  bool has_height() const { return z < 99990.0f; }
};

// The verbatim copy of a zone file into the result unit: the file from its
// start, header passed over, every record written unchanged (ecores) but
// the first rapid-code record with x < 90000 when there is a current
// point: a rapid to the clearance above the current point goes first, and
// the record is written at the clearance. The current point becomes the
// last record written with x below 90000, at the clearance, where the tool
// is; the map is not cut along the copy. False when the file cannot be
// read (the reader holds the failure). The file is not closed here.
bool copzone(ZoneFileReader& reader, const int& unit, const float& clearance, const int& rapid, CurrentPoint& cur);

}  // namespace kvl::levrough
