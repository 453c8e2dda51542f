/*
 * Turns the flat records of a stock section file into points, using a small state machine: header,
 * then section start, then points until an end record leads back to a start. The state lives in
 * the reader between calls, so each call resumes where the last one returned.
 */
#include "programs/workfiles/stocksections.h"

#include <cmath>

namespace kvl::workfiles {

bool StockSectionReader::open(std::string_view name, SectionAxis axis) {
  axis_ = axis;
  expect_ = Expect::header;
  first_ = false;
  return RecordReader::open(name);
}

Next StockSectionReader::next(StockPoint& point, bool& first) {
  for (;;) {
    switch (expect_) {
      case Expect::header: {
        float value = 0.0f;
        int count = 0;
        const Next n = RecordReader::next(value, count);
        if (n != Next::record) return n;
        expect_ = Expect::start;
        break;
      }
      case Expect::start: {
        float c = 0.0f;
        const Next n = RecordReader::next_finite(c);
        if (n != Next::record) return n;
        c_ = c;
        first_ = true;
        expect_ = Expect::point;
        break;
      }
      case Expect::point: {
        float u = 0.0f, z = 0.0f;
        const Next n = RecordReader::next(u, z);
        if (n != Next::record) return n;
        if (!std::isfinite(u)) return fail(record());
        // Tested after u is known to be finite and before z is looked at: an infinite u fails
        // instead of ending the section, and an end record may hold any z. A u of exactly 90000 is
        // still a point.
        if (u > kSectionEndU) {
          expect_ = Expect::start;
          break;
        }
        if (!std::isfinite(z)) return fail(record());
        point = axis_ == SectionAxis::x ? StockPoint{c_, u, z} : StockPoint{u, c_, z};
        first = first_;
        first_ = false;
        return Next::record;
      }
    }
  }
}

Outcome for_each_stock_point(std::string_view name, SectionAxis axis,
                             const std::function<void(const StockPoint& point, bool first)>& on_point) {
  StockSectionReader reader;
  if (!reader.open(name, axis)) return Outcome::missing();
  StockPoint p;
  bool first = false;
  Next n;
  while ((n = reader.next(p, first)) == Next::record) on_point(p, first);
  // Points handed out before a failure have already reached the callback; the caller must undo
  // them if needed.
  return n == Next::failed ? reader.outcome() : Outcome::ok();
}

}  // namespace kvl::workfiles
