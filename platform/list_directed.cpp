/*
 * Formats values into one text record and parses such records back into variables. The writer
 * appends each value after a separator, using the number_text formatters. The reader keeps a
 * current record and a position in it, skips blanks, fetches further records as needed and cuts
 * out one token per element. Plain numbers are stored directly; the other forms, including repeat
 * counts, go through a slower path that ends in assign.
 */
#include "platform/list_directed.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/decimal_scan.h"
#include "platform/number_text.h"
#include "platform/status.h"

namespace kvl::platform {

namespace {

// Character classes of list-directed input.
enum : unsigned char { kValue = 0, kBlank = 1, kComma = 2, kSlash = 3 };

struct CharClasses {
  // Bytes not listed below stay 0, which is kValue, so quotes, letters and '*' become part of a
  // token and are judged by the parsers.
  unsigned char c[256] = {};
  constexpr CharClasses() {
    c[static_cast<unsigned char>(' ')] = c[static_cast<unsigned char>('\t')] = kBlank;
    c[static_cast<unsigned char>('\r')] = c[static_cast<unsigned char>('\n')] = kBlank;
    c[static_cast<unsigned char>(',')] = kComma;
    c[static_cast<unsigned char>('/')] = kSlash;
  }
};
constexpr CharClasses kClasses;

// The cast keeps bytes above 127 from becoming a negative index where char is signed.
inline unsigned char char_class(char ch) { return kClasses.c[static_cast<unsigned char>(ch)]; }
inline bool is_blank(char ch) { return char_class(ch) == kBlank; }

// Position of the first character from `pos` that is not a blank. Runs of
// spaces (the padding of fixed fields) are passed eight at a time.
std::size_t skip_blanks(std::string_view rec, std::size_t pos) {
  const char* p = rec.data() + pos;
  const char* end = rec.data() + rec.size();
  for (;;) {
    while (end - p >= 8) {
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      const std::uint64_t v = x ^ 0x2020202020202020ull;  // zero bytes where spaces are
      if (v != 0) {
        // With three spaces before a '4', the lowest set bit of v is bit 26, and 26 / 8 = 3 bytes
        // are skipped.
        p += std::countr_zero(v) / 8;  // little-endian: the first byte is the lowest
        // The byte is not a space but may still be a tab or line end, which the loop below then
        // passes one at a time.
        if (!is_blank(*p)) return static_cast<std::size_t>(p - rec.data());
        break;
      }
      p += 8;
    }
    while (p < end && is_blank(*p)) ++p;
    // The result is rec.size() when only blanks are left; list_read takes that as its cue to fetch
    // the next record.
    if (p == end || !is_blank(*p)) return static_cast<std::size_t>(p - rec.data());
  }
}

// Stores one value text into element e of the variable.
int assign(std::string_view tok, const InItem& var, std::size_t e) {
  // Each case parses into a local first, so a text that is refused leaves the element as it was.
  switch (var.type) {
    case InItem::Type::integer: {
      std::int32_t v;
      if (!parse_list_integer(tok, v)) return kBadSyntax;
      static_cast<int*>(var.p)[e] = v;
      return kOk;
    }
    case InItem::Type::real: {
      // The float overload checks float's range: 1e40 is refused here but accepted for a real64.
      float v;
      if (!parse_real(tok, v)) return kBadSyntax;
      static_cast<float*>(var.p)[e] = v;
      return kOk;
    }
    case InItem::Type::real64: {
      double v;
      if (!parse_real(tok, v)) return kBadSyntax;
      static_cast<double*>(var.p)[e] = v;
      return kOk;
    }
    case InItem::Type::text: break;
  }
  return kWrongType;
}

}  // namespace

void list_write(std::span<const OutItem> values, LineBuffer& line) {
  line.clear();
  line.append(" ");
  bool first = true;
  auto sep = [&] {
    // The record's opening blank already precedes the first value. Calling this per element, not
    // per item, means an empty array adds no stray blank.
    if (!first) line.append(" ");
    first = false;
  };
  auto real = [&](double v, int sig) {
    char buf[kListRealMax];
    const int n = put_list_real(buf, v, sig);
    line.append({buf, static_cast<std::size_t>(n)});
  };
  auto integer = [&](std::int64_t v) {
    char buf[24];
    const int n = put_integer(buf, v);
    line.append({buf, static_cast<std::size_t>(n)});
  };
  for (const OutItem& v : values) {
    switch (v.type) {
      case OutItem::Type::integer: sep(); integer(v.i); break;
      // put_list_real takes 9 digits or fewer to mean a value that came from a float and expands
      // it less far, so doubles must be passed with 17.
      case OutItem::Type::real: sep(); real(v.f, 9); break;
      case OutItem::Type::real64: sep(); real(v.d, 17); break;
      case OutItem::Type::text: sep(); line.append({v.s, static_cast<std::size_t>(v.count)}); break;
      case OutItem::Type::integers:
        for (int k = 0; k < v.count; ++k) { sep(); integer(v.ip[k]); }
        break;
      case OutItem::Type::reals:
        for (int k = 0; k < v.count; ++k) { sep(); real(v.fp[k], 9); }
        break;
      case OutItem::Type::reals64:
        for (int k = 0; k < v.count; ++k) { sep(); real(v.dp[k], 17); }
        break;
    }
  }
}

int list_read(std::span<const InItem> vars, RecordSource& source) {
  std::string_view rec;
  // A record is taken before the variables are looked at, so even an empty list uses one up.
  if (const int st = source.next(rec); st != kOk) return st;
  std::size_t pos = 0;
  // In "1,,3" the first comma closes the 1 and clears this flag, so the second comma is a null
  // value. The flag survives a change of record.
  bool after_value = false;   // a comma now separates, it is no null value
  int repeat_left = 0;        // further uses of the repeated value
  // This views the current record. It stays valid because no new record is fetched while
  // repeat_left is above zero.
  std::string_view repeated;  // empty: repeated null
  for (const InItem& var : vars) {
    if (var.type == InItem::Type::text) return kWrongType;
    const std::size_t count = static_cast<std::size_t>(var.count);
    for (std::size_t e = 0; e < count; ++e) {
      // The count outlives the variable it began in: "3*5" can fill the end of an array and then
      // the next scalar. The text is parsed again for each element, to suit that variable's type.
      if (repeat_left > 0) {
        --repeat_left;
        if (!repeated.empty())
          if (const int st = assign(repeated, var, e); st != kOk) return st;
        continue;
      }
      // The next value, on this record or the following ones (a record's
      // end counts as a blank).
      for (;;) {
        pos = skip_blanks(rec, pos);
        if (pos == rec.size()) {
          if (const int st = source.next(rec); st != kOk) return st;
          pos = 0;
        } else if (rec[pos] == ',' && after_value) {
          ++pos;
          after_value = false;
        } else {
          break;
        }
      }
      const char c = rec[pos];
      if (c == '/') return kOk;
      if (c == ',') {  // null value
        ++pos;
        continue;
      }
      after_value = true;
      const char* const end = rec.data() + rec.size();
      // Fast paths: a plain integer or decimal read straight into its
      // variable when a separator follows it.
      if (var.type == InItem::Type::integer) {
        const char* p = rec.data() + pos;
        const bool neg = *p == '-';
        if (neg || *p == '+') ++p;
        const char* digits = p;
        std::int64_t v = 0;
        while (p < end && p - digits < 10 && static_cast<unsigned>(*p - '0') <= 9) v = v * 10 + (*p++ - '0');
        // Ten digits at most keep v well inside 64 bits. A '*' after the digits, an eleventh digit
        // or -2147483648 fails this test and takes the general path, with pos not yet moved.
        if (p > digits && (p == end || char_class(*p) != kValue) && v <= 2147483647) {
          static_cast<int*>(var.p)[e] = static_cast<int>(neg ? -v : v);
          pos = static_cast<std::size_t>(p - rec.data());
          continue;
        }
      } else {
        const char* q;
        float f = 0;
        double d = 0;
        if (var.type == InItem::Type::real)
          q = decimal_scan::scan_plain(rec.data() + pos, end, f);
        else
          q = decimal_scan::scan_plain(rec.data() + pos, end, d);
        // A scan that stops inside a token is not accepted; pos still marks the token's start for
        // the general path.
        if (q != nullptr && (q == end || char_class(*q) != kValue)) {
          if (var.type == InItem::Type::real)
            static_cast<float*>(var.p)[e] = f;
          else
            static_cast<double*>(var.p)[e] = d;
          pos = static_cast<std::size_t>(q - rec.data());
          continue;
        }
      }
      const std::size_t start = pos;
      while (pos < rec.size() && char_class(rec[pos]) == kValue) ++pos;
      std::string_view tok = rec.substr(start, pos - start);
      if (const std::size_t star = tok.find('*'); star != std::string_view::npos) {
        std::int32_t r;
        const std::string_view count_text = tok.substr(0, star);
        // parse_list_integer would accept a sign, so "+2*5" has to be refused before it is called.
        if (count_text.empty() || count_text[0] == '+' || count_text[0] == '-' ||
            !parse_list_integer(count_text, r) || r <= 0)
          return kBadSyntax;
        repeated = tok.substr(star + 1);
        // This element takes the first use: "2*7.5" stores 7.5 now and leaves one for the next
        // element.
        repeat_left = r - 1;
        if (repeated.empty()) continue;  // r null values
        tok = repeated;
      }
      if (const int st = assign(tok, var, e); st != kOk) return st;
    }
  }
  return kOk;
}

}  // namespace kvl::platform
