/*
 * Compiles the text of a format, such as "(2I4,F8.2)", into a flat list of items, then walks that
 * list to write values into records or read variables from them. The parser unrolls repeat counts
 * and groups, so that the walkers need one index and no stack. Writing and reading each step a
 * cursor over the values beside that index: data descriptors take one element, other items only
 * place text, move the column or change the record. When the list ends with elements left, the
 * record ends too and the walk goes on from the reversion index. Compiled formats are kept by
 * their text for the life of the process.
 */
#include "platform/edit_format.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/number_text.h"
#include "platform/status.h"

namespace kvl::platform {

namespace {

// Also sizes the buffer in get_value, so a wider limit for numeric fields needs no other change
// there.
constexpr int kMaxWidth = 1000;       // widest field, decimals and repeat count
constexpr std::size_t kMaxItems = 10000;  // unrolled descriptors of one format
constexpr int kMaxDepth = 20;

// Recursive descent over the text, writing straight into the caller's vectors. Blanks are skipped
// between tokens and even inside numbers ("1 0" is 10), but kept inside quoted text. After a
// failure the vectors hold a partial result, which Format::compile clears.
class Parser {
 public:
  Parser(std::string_view text, std::vector<FormatItem>& items, std::string& literals)
      : s_(text), items_(items), literals_(literals) {}

  bool run(std::size_t& reversion) {
    skip_blanks();
    if (!eat('(')) return false;
    if (!list(1)) return false;
    skip_blanks();
    reversion = reversion_;
    // Anything but blanks after the outer closing parenthesis makes the format invalid.
    return i_ == s_.size();
  }

 private:
  void skip_blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool eat(char c) {
    skip_blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  char peek_upper() {
    skip_blanks();
    if (i_ >= s_.size()) return 0;
    char c = s_[i_];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return c;
  }
  bool is_digit() {
    skip_blanks();
    return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9';
  }
  // An unsigned number of at most kMaxWidth; -1 when absent or too large.
  int number() {
    if (!is_digit()) return -1;
    long v = 0;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
      v = v * 10 + (s_[i_] - '0');
      // Checked at every digit, so v never goes beyond 10 * 1000 + 9 and cannot overflow, however
      // long the run of digits is. Zero is returned as a number: callers refuse it as a width or
      // repeat count but take it as a count of decimals.
      if (v > kMaxWidth) return -1;
      ++i_;
      skip_blanks();
    }
    return static_cast<int>(v);
  }
  bool push(const FormatItem& it, int repeat) {
    if (items_.size() + static_cast<std::size_t>(repeat) > kMaxItems) return false;
    for (int k = 0; k < repeat; ++k) items_.push_back(it);
    return true;
  }

  // Items up to the closing parenthesis (taken).
  bool list(int depth) {
    // The outer parentheses are depth 1. The limit bounds the recursion on deeply nested text.
    if (depth > kMaxDepth) return false;
    for (;;) {
      skip_blanks();
      if (i_ >= s_.size()) return false;
      const char c = s_[i_];
      if (c == ')') {
        ++i_;
        return true;
      }
      // Commas only separate: they may be left out where the items remain distinct, or be doubled.
      if (c == ',') {
        ++i_;
        continue;
      }
      if (c == '\'' || c == '"') {
        if (!quoted(c)) return false;
        continue;
      }
      // A count is accepted before a group, a slash, X or a data descriptor. Before quoted text, a
      // comma or a closing parenthesis it ends in the final return false, so "3'ab'" is invalid.
      int repeat = 1;
      if (is_digit()) {
        repeat = number();
        if (repeat <= 0) return false;
      }
      const char u = peek_upper();
      if (u == '(') {
        ++i_;
        const std::size_t start = items_.size();
        // Each group directly inside the outer parentheses overwrites this, so the last one wins;
        // without one it stays 0. In "(I3,2(F8.2),X)" it is 1, the first F item, so both F items
        // and the X are used again.
        if (depth == 1) reversion_ = start;
        if (!list(depth + 1)) return false;
        const std::size_t end = items_.size();
        if (start == end) continue;
        // Checked before copying, as nested counts multiply. The first copy is already in the
        // list: for "3(I5,X)" start is 0, end is 2, and 2 * 2 more items make 6.
        if (items_.size() + (end - start) * static_cast<std::size_t>(repeat - 1) > kMaxItems) return false;
        // Indexes, not iterators, because the vector may reallocate while it is copied from
        // itself.
        for (int k = 1; k < repeat; ++k)
          for (std::size_t j = start; j < end; ++j) items_.push_back(items_[j]);
        continue;
      }
      if (u == '/') {
        ++i_;
        if (!push({FormatItem::Kind::slash, 0, 0, 0}, repeat)) return false;
        continue;
      }
      if (u == 'X') {
        ++i_;
        // The count becomes the width, so "5X" is one item of five columns and not five items.
        if (!push({FormatItem::Kind::x, repeat, 0, 0}, 1)) return false;
        continue;
      }
      if (u == 'A' || u == 'I' || u == 'F' || u == 'E') {
        ++i_;
        FormatItem it;
        it.kind = u == 'A' ? FormatItem::Kind::a
                  : u == 'I' ? FormatItem::Kind::i
                  : u == 'F' ? FormatItem::Kind::f
                             : FormatItem::Kind::e;
        if (u == 'A') {
          // -1 stands for an A without a width, which takes the length of the text it meets.
          it.w = -1;
          if (is_digit()) {
            it.w = number();
            if (it.w <= 0) return false;
          }
        } else {
          it.w = number();
          if (it.w <= 0) return false;
          if (u != 'I') {
            if (!eat('.')) return false;
            it.d = number();
            if (it.d < 0) return false;
            // An E right after the decimals is taken as an exponent width even across blanks, so
            // two E descriptors in a row need a comma: "E12.4 E12.4" fails at the second point.
            if (u == 'E' && peek_upper() == 'E') {  // Ew.dEe: the exponent width is ignored
              ++i_;
              if (number() < 0) return false;
            }
          }
        }
        if (!push(it, repeat)) return false;
        continue;
      }
      return false;
    }
  }

  // Takes the text from the opening quote to the closing one. A doubled quote stands for one, so
  // 'it''s' gives the four characters it's.
  bool quoted(char q) {
    ++i_;
    const std::size_t off = literals_.size();
    for (;;) {
      if (i_ >= s_.size()) return false;
      const char c = s_[i_++];
      if (c == q) {
        if (i_ < s_.size() && s_[i_] == q) {
          literals_.push_back(q);
          ++i_;
          continue;
        }
        break;
      }
      literals_.push_back(c);
    }
    FormatItem it;
    it.kind = FormatItem::Kind::literal;
    // For a literal, d is an offset into the shared literal text. An offset stays valid when that
    // string grows, where a pointer would not.
    it.d = static_cast<int>(off);
    it.len = static_cast<int>(literals_.size() - off);
    return push(it, 1);
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<FormatItem>& items_;
  std::string& literals_;
  std::size_t reversion_ = 0;
};

// Arrays give their elements one by one; a text is one value.
bool is_array(const OutItem& it) {
  return it.type == OutItem::Type::integers || it.type == OutItem::Type::reals || it.type == OutItem::Type::reals64;
}
// Every numeric variable counts as an array here, so a single one needs a count of 1; with 0 it is
// passed over.
bool is_array(const InItem& it) { return it.type != InItem::Type::text; }

// Walks the values or variables element by element, passing over empty
// arrays.
template <typename Item>
class Cursor {
 public:
  // Between calls the cursor stands either at the end or on an item that still has an element.
  // item() and advance() may only be called while more() is true. An empty text is not passed
  // over: it uses up a descriptor.
  explicit Cursor(std::span<const Item> v) : v_(v) { settle(); }
  bool more() const { return k_ < v_.size(); }
  const Item& item() const { return v_[k_]; }
  std::size_t element() const { return e_; }
  void advance() {
    if (is_array(v_[k_]) && ++e_ < static_cast<std::size_t>(v_[k_].count)) return;
    ++k_;
    e_ = 0;
    settle();
  }

 private:
  void settle() {
    while (k_ < v_.size() && is_array(v_[k_]) && v_[k_].count <= 0) ++k_;
  }
  std::span<const Item> v_;
  std::size_t k_ = 0, e_ = 0;
};

// Writes one value with a data descriptor; false when they do not suit.
bool put_value(LineBuffer& line, const FormatItem& it, const OutItem& v, std::size_t e) {
  using T = OutItem::Type;
  switch (it.kind) {
    case FormatItem::Kind::a: {
      if (v.type != T::text) return false;
      const int len = v.count;
      if (it.w < 0) {
        line.append({v.s, static_cast<std::size_t>(len)});
      } else if (it.w <= len) {
        line.append({v.s, static_cast<std::size_t>(it.w)});
      } else {
        // A field wider than the text is filled with blanks on the left: "ab" under A5 gives three
        // blanks, then ab. A narrower field keeps the first w characters.
        char* p = line.extend(static_cast<std::size_t>(it.w));
        std::memset(p, ' ', static_cast<std::size_t>(it.w - len));
        std::memcpy(p + it.w - len, v.s, static_cast<std::size_t>(len));
      }
      return true;
    }
    case FormatItem::Kind::i: {
      std::int64_t x;
      if (v.type == T::integer)
        x = v.i;
      else if (v.type == T::integers)
        x = v.ip[e];
      else
        return false;
      put_integer_field(line.extend(static_cast<std::size_t>(it.w)), it.w, x);
      return true;
    }
    case FormatItem::Kind::f:
    case FormatItem::Kind::e: {
      double x;
      // Floats are widened to double in x; this flag tells put_fixed_field which of the two the
      // value was.
      bool is_float = true;
      switch (v.type) {
        case T::real: x = v.f; break;
        case T::reals: x = v.fp[e]; break;
        case T::real64: x = v.d; is_float = false; break;
        case T::reals64: x = v.dp[e]; is_float = false; break;
        default: return false;
      }
      char* p = line.extend(static_cast<std::size_t>(it.w));
      if (it.kind == FormatItem::Kind::f)
        put_fixed_field(p, it.w, it.d, x, is_float);
      else
        put_exponent_field(p, it.w, it.d, x);
      return true;
    }
    default: return false;
  }
}

bool is_data(FormatItem::Kind k) {
  return k == FormatItem::Kind::a || k == FormatItem::Kind::i || k == FormatItem::Kind::f ||
         k == FormatItem::Kind::e;
}

}  // namespace

bool Format::compile(std::string_view text) {
  items_.clear();
  literals_.clear();
  reversion_ = 0;
  has_data_ = false;
  Parser p(text, items_, literals_);
  ok_ = p.run(reversion_);
  if (!ok_) {
    items_.clear();
    literals_.clear();
    reversion_ = 0;
    return false;
  }
  // Only items from the reversion index on count, since only they are used again. Under
  // "(I5,('a'))" a second integer could never be placed, and the walkers would loop without end if
  // this were true.
  for (std::size_t k = reversion_; k < items_.size(); ++k)
    if (is_data(items_[k].kind)) has_data_ = true;
  return true;
}

namespace {

// Lets the cache be searched with a string_view, without building a string for each lookup. The
// standard gives equal hashes for a string and a view of the same characters.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// The key is the exact text, so formats differing only in blanks are compiled separately. Invalid
// ones are kept too, and the caller learns of them through ok(). Entries are never removed, so the
// reference stays valid.
const Format& cached_format(std::string_view text) {
  using Cache = std::unordered_map<std::string, std::unique_ptr<Format>, TextHash, std::equal_to<>>;
  static Cache& cache = *new Cache;  // never destroyed: shutdown hooks write records
  const auto it = cache.find(text);
  if (it != cache.end()) return *it->second;
  auto f = std::make_unique<Format>(text);
  const Format& ref = *f;
  cache.emplace(std::string(text), std::move(f));
  return ref;
}

// Writes at least one record on success, even for no values. "(2I4)" with five values gives
// records of 2, 2 and 1; with four it gives two, as the end of the values is tested before
// reverting.
int format_write(const Format& format, std::span<const OutItem> values, LineBuffer& line, RecordSink& sink) {
  if (!format.ok()) return kBadSyntax;
  const auto items = format.items();
  Cursor<OutItem> cur(values);
  line.clear();
  std::size_t k = 0;
  for (;;) {
    if (k == items.size()) {
      if (!cur.more()) break;
      if (!format.has_data()) return kWrongType;
      if (const int st = sink.put(line.view()); st != kOk) return st;
      line.clear();
      k = format.reversion();
      continue;
    }
    const FormatItem& it = items[k++];
    switch (it.kind) {
      case FormatItem::Kind::literal: line.append(format.literal(it)); break;
      case FormatItem::Kind::x: std::memset(line.extend(static_cast<std::size_t>(it.w)), ' ', static_cast<std::size_t>(it.w)); break;
      case FormatItem::Kind::slash:
        if (const int st = sink.put(line.view()); st != kOk) return st;
        line.clear();
        break;
      default:
        // Output stops at the first data descriptor without a value, but the items before it have
        // been written: "(I3,' a',I3,' b')" with the value 7 gives "  7 a".
        if (!cur.more()) return sink.put(line.view());
        if (!put_value(line, it, cur.item(), cur.element())) return kWrongType;
        cur.advance();
        break;
    }
  }
  return sink.put(line.view());
}

namespace {

// The field of w columns at `pos`; columns past the record's end are blanks
// and are left out (they are skipped by every numeric rule).
std::string_view field(std::string_view rec, std::size_t pos, int w) {
  // Needed because substr throws when pos lies beyond the end, which skipped columns can cause on
  // a short record.
  if (pos >= rec.size()) return {};
  return rec.substr(pos, static_cast<std::size_t>(w));
}

// The field without its blanks; false when it does not fit the buffer.
std::size_t squeeze(std::string_view f, char* buf) {
  std::size_t n = 0;
  for (char c : f)
    if (c != ' ' && c != '\t') buf[n++] = c;
  return n;
}

// Reads one element from the field at pos without moving pos; format_read does that. Numeric
// blanks are dropped wherever they stand, so "1 2" reads as 12, and a field that is blank or past
// the record's end gives 0.
int get_value(std::string_view rec, std::size_t pos, const FormatItem& it, const InItem& var, std::size_t e) {
  using T = InItem::Type;
  if (it.kind == FormatItem::Kind::a) {
    if (var.type != T::text) return kWrongType;
    char* dst = static_cast<char*>(var.p);
    const int len = var.count;
    const int w = it.w < 0 ? len : it.w;
    // Columns of the field, blanks beyond the record's end.
    auto col = [&](int c) -> char {
      const std::size_t at = pos + static_cast<std::size_t>(c);
      return at < rec.size() ? rec[at] : ' ';
    };
    if (w >= len) {
      // A field wider than the variable gives its last len columns: with w 5 and len 3, columns 2
      // to 4. A narrower one fills the variable from the left and pads it with blanks.
      for (int c = 0; c < len; ++c) dst[c] = col(w - len + c);
    } else {
      for (int c = 0; c < w; ++c) dst[c] = col(c);
      std::memset(dst + w, ' ', static_cast<std::size_t>(len - w));
    }
    return kOk;
  }
  char buf[kMaxWidth + 1];
  const std::size_t n = squeeze(field(rec, pos, it.w), buf);
  const std::string_view s(buf, n);
  if (it.kind == FormatItem::Kind::i) {
    if (var.type != T::integer) return kWrongType;
    std::int32_t v = 0;
    if (n > 0 && !parse_list_integer(s, v)) return kBadSyntax;
    static_cast<int*>(var.p)[e] = v;
    return kOk;
  }
  // F and E take the same input.
  if (var.type == T::real) {
    float v = 0;
    if (n > 0 && !parse_real(s, v, it.d)) return kBadSyntax;
    static_cast<float*>(var.p)[e] = v;
    return kOk;
  }
  if (var.type == T::real64) {
    double v = 0;
    if (n > 0 && !parse_real(s, v, it.d)) return kBadSyntax;
    static_cast<double*>(var.p)[e] = v;
    return kOk;
  }
  return kWrongType;
}

}  // namespace

// Takes a record before looking at the variables, so even an empty list consumes one. Variables
// filled before an error keep their new values.
int format_read(const Format& format, std::span<const InItem> vars, RecordSource& source) {
  if (!format.ok()) return kBadSyntax;
  std::string_view rec;
  if (const int st = source.next(rec); st != kOk) return st;
  const auto items = format.items();
  Cursor<InItem> cur(vars);
  std::size_t pos = 0;
  std::size_t k = 0;
  for (;;) {
    if (k == items.size()) {
      if (!cur.more()) return kOk;
      if (!format.has_data()) return kWrongType;
      if (const int st = source.next(rec); st != kOk) return st;
      pos = 0;
      k = format.reversion();
      continue;
    }
    const FormatItem& it = items[k++];
    switch (it.kind) {
      // Quoted text only skips its length in columns; the record's characters there are not
      // compared with it.
      case FormatItem::Kind::literal: pos += static_cast<std::size_t>(it.len); break;
      case FormatItem::Kind::x: pos += static_cast<std::size_t>(it.w); break;
      case FormatItem::Kind::slash:
        // Runs even when all variables are filled, so "(I5/)" with one variable takes two records,
        // and a failure to get the second is returned.
        if (const int st = source.next(rec); st != kOk) return st;
        pos = 0;
        break;
      default: {
        if (!cur.more()) return kOk;
        const int st = get_value(rec, pos, it, cur.item(), cur.element());
        if (st != kOk) return st;
        // An A without a width moves on by the length of the variable, the same width get_value
        // used.
        const int len = it.w < 0 ? cur.item().count : it.w;
        pos += static_cast<std::size_t>(len);
        cur.advance();
        break;
      }
    }
  }
}

}  // namespace kvl::platform
