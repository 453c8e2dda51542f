/*
 * Turns tables of words into the bytes of a framed file and back. For writing, write_framed_file
 * takes the bytes from framed_file, which frames each record through framed_record and
 * framed_record_bytes. Reading is a separate walk that joins blocks into a record until a mark
 * other than 129.
 */
#include "testing/framed_file.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace kvl::testing {

std::uint32_t float_bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

Word::Word(float v) : bits(float_bits(v)) {}

std::string framed_record_bytes(std::string_view data) {
  std::string out;
  std::size_t at = 0;
  // The loop runs once even for empty data and gives the two marks 0 0, so an empty record still
  // takes its place in the file.
  do {
    const std::size_t left = data.size() - at;
    const std::size_t len = left > 128 ? 128 : left;
    // 300 bytes give marks 129, 129 and 44; exactly 128 bytes give one block marked 128, which
    // ends the record.
    const char mark = static_cast<char>(left > 128 ? 129 : len);
    out.push_back(mark);
    out.append(data.substr(at, len));
    out.push_back(mark);
    at += len;
  } while (at < data.size());
  return out;
}

std::string framed_record(const Record& record) {
  std::string data;
  for (const Word& w : record)
    for (int k = 0; k < 4; ++k) data.push_back(static_cast<char>((w.bits >> (8 * k)) & 0xFF));
  return framed_record_bytes(data);
}

std::string framed_file(const std::vector<Record>& records, bool end_byte) {
  std::string out(1, static_cast<char>(0x4B));
  for (const Record& r : records) out += framed_record(r);
  if (end_byte) out.push_back(static_cast<char>(0x82));
  return out;
}

void write_framed_file(const std::string& path, const std::vector<Record>& records, bool end_byte) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = framed_file(records, end_byte);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::vector<std::vector<std::uint32_t>> read_framed_words(std::string_view b) {
  auto byte = [&](std::size_t i) {
    if (i >= b.size()) throw std::runtime_error("framed file cut short");
    return static_cast<unsigned char>(b[i]);
  };
  if (byte(0) != 0x4B) throw std::runtime_error("framed file does not start with 0x4B");
  std::vector<std::vector<std::uint32_t>> out;
  std::size_t i = 1;
  // 0x82 is 130, above every block mark, so it cannot be mistaken for a record; running out of
  // bytes here also ends the file.
  while (i < b.size() && byte(i) != 0x82) {
    std::string data;
    for (;;) {
      const unsigned mark = byte(i);
      const std::size_t len = mark == 129 ? 128 : mark;
      if (mark > 129) throw std::runtime_error("bad block mark");
      // Reading the closing mark first makes a cut block throw before substr could quietly shorten
      // the data.
      if (byte(i + len + 1) != mark) throw std::runtime_error("block marks differ");
      data.append(b.substr(i + 1, len));
      i += len + 2;
      if (mark != 129) break;
    }
    std::vector<std::uint32_t> words;
    for (std::size_t k = 0; k + 4 <= data.size(); k += 4) {
      std::uint32_t w = 0;
      for (int j = 0; j < 4; ++j) w |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[k + j])) << (8 * j);
      words.push_back(w);
    }
    out.push_back(std::move(words));
  }
  return out;
}

}  // namespace kvl::testing
