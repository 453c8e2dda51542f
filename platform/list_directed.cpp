#include "platform/list_directed.h"

#include "platform/number_text.h"
#include "platform/status.h"

namespace kvl::platform {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Stores one value text into element e of the variable.
int assign(std::string_view tok, const InItem& var, std::size_t e) {
  switch (var.type) {
    case InItem::Type::integer: {
      std::int32_t v;
      if (!parse_list_integer(tok, v)) return kBadSyntax;
      static_cast<int*>(var.p)[e] = v;
      return kOk;
    }
    case InItem::Type::real: {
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
  if (const int st = source.next(rec); st != kOk) return st;
  std::size_t pos = 0;
  int repeat_left = 0;        // further uses of the repeated value
  std::string_view repeated;  // empty: repeated null
  for (const InItem& var : vars) {
    const std::size_t count = var.type == InItem::Type::text ? 1 : static_cast<std::size_t>(var.count);
    if (var.type == InItem::Type::text) return kWrongType;
    for (std::size_t e = 0; e < count; ++e) {
      if (repeat_left > 0) {
        --repeat_left;
        if (!repeated.empty())
          if (const int st = assign(repeated, var, e); st != kOk) return st;
        continue;
      }
      // The next value, on this record or the following ones.
      for (;;) {
        while (pos < rec.size() && is_blank(rec[pos])) ++pos;
        if (pos < rec.size()) break;
        if (const int st = source.next(rec); st != kOk) return st;
        pos = 0;
      }
      const char c = rec[pos];
      if (c == '/') return kOk;
      if (c == ',') {  // null value
        ++pos;
        continue;
      }
      const std::size_t start = pos;
      while (pos < rec.size() && !is_blank(rec[pos]) && rec[pos] != ',' && rec[pos] != '/') ++pos;
      std::string_view tok = rec.substr(start, pos - start);
      while (pos < rec.size() && is_blank(rec[pos])) ++pos;
      if (pos < rec.size() && rec[pos] == ',') ++pos;
      if (const std::size_t star = tok.find('*'); star != std::string_view::npos) {
        std::int32_t r;
        const std::string_view count_text = tok.substr(0, star);
        if (count_text.empty() || count_text[0] == '+' || count_text[0] == '-' ||
            !parse_list_integer(count_text, r) || r <= 0)
          return kBadSyntax;
        repeated = tok.substr(star + 1);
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
