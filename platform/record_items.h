// The items of a record write or read: typed views of the caller's values,
// built on the stack by the variadic entry points (no allocation), so that
// one formatter serves every call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/text.h"

namespace kvl::platform {

// One value (or array of values) written.
struct OutItem {
  enum class Type : std::uint8_t { integer, real, real64, text, integers, reals, reals64 };
  Type type = Type::integer;
  int count = 1;  // elements of an array; characters of a text
  union {
    std::int64_t i;
    float f;
    double d;
    const char* s;
    const int* ip;
    const float* fp;
    const double* dp;
  };
  OutItem() : i(0) {}
};

template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
inline OutItem out_item(T v) {
  OutItem o;
  o.type = OutItem::Type::integer;
  o.i = static_cast<std::int64_t>(v);
  return o;
}
inline OutItem out_item(float v) {
  OutItem o;
  o.type = OutItem::Type::real;
  o.f = v;
  return o;
}
inline OutItem out_item(double v) {
  OutItem o;
  o.type = OutItem::Type::real64;
  o.d = v;
  return o;
}
inline OutItem out_item(std::string_view v) {
  OutItem o;
  o.type = OutItem::Type::text;
  o.s = v.data();
  o.count = static_cast<int>(v.size());
  return o;
}
inline OutItem out_item(const char* v) { return out_item(std::string_view(v)); }
inline OutItem out_item(const std::string& v) { return out_item(std::string_view(v)); }
inline OutItem out_item(CFText v) { return out_item(v.view()); }
inline OutItem out_item(FText v) { return out_item(v.view()); }
inline OutItem out_array(OutItem::Type type, std::size_t n) {
  OutItem o;
  o.type = type;
  o.count = static_cast<int>(n);
  return o;
}
inline OutItem out_item(std::span<const int> v) {
  OutItem o = out_array(OutItem::Type::integers, v.size());
  o.ip = v.data();
  return o;
}
inline OutItem out_item(std::span<const float> v) {
  OutItem o = out_array(OutItem::Type::reals, v.size());
  o.fp = v.data();
  return o;
}
inline OutItem out_item(std::span<const double> v) {
  OutItem o = out_array(OutItem::Type::reals64, v.size());
  o.dp = v.data();
  return o;
}
inline OutItem out_item(std::span<int> v) { return out_item(std::span<const int>(v)); }
inline OutItem out_item(std::span<float> v) { return out_item(std::span<const float>(v)); }
inline OutItem out_item(std::span<double> v) { return out_item(std::span<const double>(v)); }

// The item of any value the variadic entry points take. A char array is a
// text up to its first NUL, never past its end (a blank-padded buffer has
// none); a char pointer must point to a NUL-terminated string.
template <typename A>
OutItem as_out_item(const A& v) {
  if constexpr (std::is_array_v<A> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<A>>, char>)
    return out_item(cstring_view(v, std::extent_v<A>));
  else
    return out_item(v);
}

// One variable (or array) read into.
struct InItem {
  enum class Type : std::uint8_t { integer, real, real64, text };
  Type type = Type::integer;
  int count = 1;  // elements; for a text its length
  void* p = nullptr;
};

inline InItem in_item(int& v) { return {InItem::Type::integer, 1, &v}; }
inline InItem in_item(float& v) { return {InItem::Type::real, 1, &v}; }
inline InItem in_item(double& v) { return {InItem::Type::real64, 1, &v}; }
inline InItem in_item(FText v) { return {InItem::Type::text, v.len, v.data}; }
inline InItem in_item(std::span<int> v) { return {InItem::Type::integer, static_cast<int>(v.size()), v.data()}; }
inline InItem in_item(std::span<float> v) { return {InItem::Type::real, static_cast<int>(v.size()), v.data()}; }
inline InItem in_item(std::span<double> v) { return {InItem::Type::real64, static_cast<int>(v.size()), v.data()}; }
template <std::size_t N>
inline InItem in_item(char (&v)[N]) {
  return in_item(FText(v));
}

// Where the records of a read come from: a unit or an internal text.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The next record without its line end; kOk, kEndOfFile or an error.
  virtual int next(std::string_view& record) = 0;
};

// Where the records of a write go.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Takes one finished record (without line end); returns a status.
  virtual int put(std::string_view record) = 0;
};

// A reusable record buffer: grows once and is then reused.
class LineBuffer {
 public:
  void clear() { n_ = 0; }
  // Room for k more characters; the caller fills all of them.
  char* extend(std::size_t k) {
    if (n_ + k > buf_.size()) buf_.resize(std::max<std::size_t>(buf_.size() * 2, n_ + k + 128));
    char* p = buf_.data() + n_;
    n_ += k;
    return p;
  }
  void append(std::string_view s) {
    if (!s.empty()) std::char_traits<char>::copy(extend(s.size()), s.data(), s.size());
  }
  std::size_t size() const { return n_; }
  std::string_view view() const { return {buf_.data(), n_}; }

 private:
  std::string buf_;
  std::size_t n_ = 0;
};

}  // namespace kvl::platform
