// Formats and records from arbitrary bytes: the first line is the format,
// the rest the records. Each data descriptor gets a variable of its kind;
// the records are read internally and through a unit, and the values are
// written back through the same format.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/scratch_file.h"
#include "platform/edit_format.h"
#include "platform/status.h"
#include "platform/units.h"

using namespace kvl::platform;

namespace {

class Discard : public RecordSink {
 public:
  int put(std::string_view) override { return kOk; }
};

class NoRecords : public RecordSource {
 public:
  int next(std::string_view&) override { return kEndOfFile; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = all.find('\n');
  const std::string_view format_text = all.substr(0, nl);
  const std::string_view records = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
  Format format(format_text);
  if (!format.ok()) return 0;

  // Variables matching the descriptors of one pass over the format.
  constexpr std::size_t kMaxVars = 64;
  int ints[kMaxVars] = {};
  float floats[kMaxVars] = {};
  double doubles[kMaxVars] = {};
  char texts[kMaxVars][12];
  std::vector<InItem> vars;
  std::vector<OutItem> values;
  for (const FormatItem& it : format.items()) {
    if (vars.size() == kMaxVars) break;
    const std::size_t k = vars.size();
    switch (it.kind) {
      case FormatItem::Kind::a: vars.push_back(in_item(texts[k])); break;
      case FormatItem::Kind::i: vars.push_back(in_item(ints[k])); break;
      case FormatItem::Kind::f:
      case FormatItem::Kind::e:
        vars.push_back(k % 2 == 0 ? in_item(floats[k]) : in_item(doubles[k]));
        break;
      default: break;
    }
  }
  NoRecords none;
  (void)format_read(format, vars, none);
  (void)read_internal_items(ftext(records), format, vars);

  static const kvl::fuzz::ScratchFile scratch("formatted");
  if (scratch.write(reinterpret_cast<const std::uint8_t*>(records.data()), records.size()) &&
      unit_open(3, scratch.path(), {FileStatus::old_file}) == kOk) {
    for (int k = 0; k < 1000 && read_formatted_items(3, format, vars) == kOk; ++k) {
    }
    (void)unit_close(3);
  }

  for (std::size_t k = 0; k < vars.size(); ++k) {
    switch (vars[k].type) {
      case InItem::Type::text: values.push_back(out_item(std::string_view(texts[k], sizeof texts[k]))); break;
      case InItem::Type::integer: values.push_back(out_item(ints[k])); break;
      case InItem::Type::real: values.push_back(out_item(floats[k])); break;
      case InItem::Type::real64: values.push_back(out_item(doubles[k])); break;
    }
  }
  LineBuffer line;
  Discard sink;
  (void)format_write(format, values, line, sink);
  return 0;
}
