// Formats with edit descriptors, parsed once into a compiled form and then
// applied to records: A, Aw, Iw, Fw.d, Ew.d, nX, quoted literals, repeat
// counts, parenthesised groups and "/" record breaks. Keep the compiled
// format (a static, or cached_format for texts built at run time) so that
// hot loops never parse it again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record_items.h"

namespace kvl::platform {

struct FormatItem {
  enum class Kind : std::uint8_t { a, i, f, e, x, literal, slash };
  Kind kind = Kind::x;
  int w = 0;  // field width; -1 for A without a width
  int d = 0;  // decimals (F, E); for a literal its offset in the literal text
  int len = 0;  // literal length
};

class Format {
 public:
  Format() = default;
  // Compiles the text; ok() tells whether it was a valid format.
  explicit Format(std::string_view text) { compile(text); }
  bool compile(std::string_view text);
  bool ok() const { return ok_; }

  // The descriptors with repeat counts and groups unrolled.
  std::span<const FormatItem> items() const { return items_; }
  std::string_view literal(const FormatItem& it) const {
    return std::string_view(literals_).substr(static_cast<std::size_t>(it.d), static_cast<std::size_t>(it.len));
  }
  // Where the format starts again when values remain at its end: the last
  // group of the outer list (with its repeat count), or the start.
  std::size_t reversion() const { return reversion_; }
  // True when the part from the reversion point on holds a data descriptor
  // (otherwise values left at the format's end are an error).
  bool has_data() const { return has_data_; }

 private:
  std::vector<FormatItem> items_;
  std::string literals_;
  std::size_t reversion_ = 0;
  bool has_data_ = false;
  bool ok_ = false;
};

// The compiled form of a format text, compiled on first use and kept for the
// process (for formats built at run time such as "(a,I3,a)").
const Format& cached_format(std::string_view text);

// Writes the values through the format. Each finished record is handed to
// the sink. Output stops at the first data descriptor that has no value
// left. Statuses: kOk, kBadSyntax (invalid format), kWrongType (a value that
// does not suit its descriptor, or values left for a format without data
// descriptors), or the sink's status.
int format_write(const Format& format, std::span<const OutItem> values, LineBuffer& line, RecordSink& sink);

// Reads the variables through the format, starting at the next record of
// the source. Fields beyond the end of a record read as blanks. Statuses:
// kOk, kEndOfFile, kBadSyntax (invalid format or field), kWrongType, or the
// source's error.
int format_read(const Format& format, std::span<const InItem> vars, RecordSource& source);

}  // namespace kvl::platform
