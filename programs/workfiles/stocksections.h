// The stock section files of a job, $KVLZONE/brutx.bin and
// $KVLZONE/bruty.bin, written outside the system: the heights of the stock
// along parallel sections. Unformatted records of 32-bit words (framing:
// platform/units.h), the record read deciding what the next one is:
//
//   header, once      a float and an integer, both not used
//   section start     a float c: the section's fixed coordinate
//   section point     two floats u, z: the place along the section and the
//                     stock height there; repeated
//   section end       a point record with u > 90000 (its z is not used)
//
// In brutx.bin a section lies at x = c and its points are (c, u, z); in
// bruty.bin it lies at y = c and its points are (u, c, z). The end of the
// file ends the file, in a section or between sections.
//
// The reader hands out the points one at a time, each telling whether it
// starts a section, so that a section of any length is used as it is read;
// nothing holds a section whole. A record that cannot be read (not the end
// of the file), and a value that is used but is not a finite number (c, u,
// and z of a point), fail with "<name>: record <n> cannot be read" (stops.h).
// The unused values (the header, the z of a section end) are not checked.
// Files open on a free unit; reading never changes them.
#pragma once

#include <functional>
#include <string_view>

#include "programs/workfiles/reader.h"
#include "programs/workfiles/stops.h"

namespace kvl::workfiles {

inline constexpr const char* kStockSectionsX = "$KVLZONE/brutx.bin";
inline constexpr const char* kStockSectionsY = "$KVLZONE/bruty.bin";
inline constexpr float kSectionEndU = 90000.0f;  // u above this ends a section

// Which coordinate a file's sections hold fixed.
enum class SectionAxis {
  x,  // brutx.bin: sections at x = c, points (c, u, z)
  y,  // bruty.bin: sections at y = c, points (u, c, z)
};

struct StockPoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

class StockSectionReader : public RecordReader {
 public:
  // Opens the file (a system name such as kStockSectionsX); false when it
  // does not open.
  bool open(std::string_view name, SectionAxis axis);

  // The next point of the file and whether it is the first of its section.
  Next next(StockPoint& point, bool& first);

 private:
  enum class Expect { header, start, point };
  SectionAxis axis_ = SectionAxis::x;
  Expect expect_ = Expect::header;
  bool first_ = false;
  float c_ = 0.0f;
};

// Every point of the file in order, through the callback. Absent when the
// file does not open; the failure of the reader otherwise.
Outcome for_each_stock_point(std::string_view name, SectionAxis axis,
                             const std::function<void(const StockPoint& point, bool first)>& on_point);

}  // namespace kvl::workfiles
