// Builder of fb file bytes for tests: headers, frames and items written from
// readable values in little-endian ("KRVL") or big-endian ("LVRK") order.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvl::testing {

class FbBytes {
 public:
  explicit FbBytes(bool big_endian = false) : big_(big_endian) {}

  FbBytes& u8(int v) {
    b_.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  FbBytes& i16(int v) { return word(static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)), 2); }
  FbBytes& i32(std::int64_t v) { return word(static_cast<std::uint32_t>(v), 4); }
  FbBytes& f32(float v) { return word(std::bit_cast<std::uint32_t>(v), 4); }
  FbBytes& f64(double v) { return word(std::bit_cast<std::uint64_t>(v), 8); }
  FbBytes& text(std::string_view s) {
    b_.append(s);
    return *this;
  }
  FbBytes& zeros(int n) {
    b_.append(static_cast<std::size_t>(n), '\0');
    return *this;
  }
  // The 160-byte header: magic, -1, last, first, count, 0, an empty text,
  // bytes 1 1 kind flag end_flag and three zeros.
  FbBytes& header(int kind, std::int32_t last, std::int32_t first, std::int32_t count, int flag = 1,
                  int end_flag = 0) {
    text(big_ ? "LVRK" : "KRVL").i32(-1).i32(last).i32(first).i32(count).i32(0).zeros(128);
    return u8(1).u8(1).u8(kind).u8(flag).u8(end_flag).zeros(3);
  }
  // A sequential frame: length and previous length.
  FbBytes& frame(int length, int prev) { return i16(length).i16(prev); }

  const std::string& str() const { return b_; }
  std::size_t size() const { return b_.size(); }

 private:
  FbBytes& word(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) {
      const int shift = 8 * (big_ ? n - 1 - i : i);
      b_.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    return *this;
  }

  bool big_;
  std::string b_;
};

}  // namespace kvl::testing
