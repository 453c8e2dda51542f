// Test helpers for the information files: the bytes of records and headers
// built from readable parts, and a reader that lists the records of a file.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kvl::support::testing_info {

inline std::string le16(int v) {
  const auto u = static_cast<std::uint16_t>(v);
  return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

inline std::string le32(std::uint32_t u) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

inline std::string le32i(std::int32_t v) { return le32(static_cast<std::uint32_t>(v)); }

inline std::string lef(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return le32(u);
}

// A text payload: the length byte, the text and 0x01 up to `padded`.
inline std::string text_payload(std::string_view text, int padded) {
  std::string s(1, static_cast<char>(text.size()));
  s += text;
  s.append(static_cast<std::size_t>(padded) - text.size(), '\x01');
  return s;
}

// One record: frame, descriptor and NUL, status byte, code, payload.
inline std::string record(std::string_view descriptor, char status, std::string_view code,
                          std::string_view payload, int prev_length) {
  std::string body(descriptor);
  body += '\0';
  body += status;
  body += code;
  body += payload;
  return le16(static_cast<int>(body.size())) + le16(prev_length) + body;
}

inline int body_length(const std::string& rec) {
  return static_cast<int>(rec.size()) - 4;
}

struct ParsedRecord {
  std::string descriptor;
  char status = 0;
  std::string code;
  std::string payload;
};

// The records of a sequential fb file image (stops at the first bad frame);
// `count` receives the header's record count.
inline std::vector<ParsedRecord> parse_records(const std::string& file, int& count) {
  std::vector<ParsedRecord> out;
  count = -1;
  if (file.size() < 160) return out;
  std::uint32_t c = 0;
  for (int i = 0; i < 4; ++i) c |= static_cast<std::uint32_t>(static_cast<unsigned char>(file[16 + static_cast<std::size_t>(i)])) << (8 * i);
  count = static_cast<int>(c);
  std::size_t pos = 160;
  while (pos + 4 <= file.size()) {
    const int len = static_cast<std::int16_t>(static_cast<unsigned char>(file[pos]) |
                                              (static_cast<unsigned char>(file[pos + 1]) << 8));
    if (len <= 0 || pos + 4 + static_cast<std::size_t>(len) > file.size()) break;
    const std::string body = file.substr(pos + 4, static_cast<std::size_t>(len));
    const std::size_t nul = body.find('\0');
    if (nul == std::string::npos || nul + 4 > body.size()) break;
    ParsedRecord r;
    r.descriptor = body.substr(0, nul);
    r.status = body[nul + 1];
    r.code = body.substr(nul + 2, 2);
    r.payload = body.substr(nul + 4);
    out.push_back(r);
    pos += 4 + static_cast<std::size_t>(len);
  }
  return out;
}

// The text of a text payload (without its 0x01 padding).
inline std::string payload_text(const std::string& payload) {
  if (payload.empty()) return {};
  const std::size_t n = static_cast<unsigned char>(payload[0]);
  std::string t = payload.substr(1, n);
  while (!t.empty() && t.back() == '\x01') t.pop_back();
  return t;
}

}  // namespace kvl::support::testing_info
