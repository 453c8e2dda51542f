#include "support/fb/fbname.h"

#include <string_view>

#include "platform/files.h"
#include "platform/status.h"
#include "support/environment/expand.h"
#include "support/fb/fbunit.h"
#include "support/environment/fsearch.h"

namespace kvl::support {

using namespace platform;

namespace {

constexpr int kNameBuffer = 384;

bool has_comma(const char* buf, int len) {
  return std::string_view(buf, static_cast<std::size_t>(trimmed_length(buf, len))).find(',') !=
         std::string_view::npos;
}

// Expands the name into the buffer; a result holding a comma is a list
// followed by the file name, which is searched along the list. True when
// the name may be used; the status holds what the expansion reported.
bool expand_name(CFText name, char* buf, int len, int& status) {
  status = 0;
  expfic2(name, FText(buf, len), status);
  if (status != 0 && status != kUndefinedName) return false;
  if (!has_comma(buf, len)) return true;
  // "list\file": the file name follows the last separator.
  const int n = trimmed_length(buf, len);
  int cut = n - 1;
  while (cut >= 0 && buf[cut] != '\\' && buf[cut] != '/') --cut;
  if (cut <= 0) {
    status = kCannotOpen;
    return false;
  }
  const std::string list(buf, static_cast<std::size_t>(cut));
  FText file(buf, len);
  const std::string file_name(buf + cut + 1, static_cast<std::size_t>(n - cut - 1));
  copy(file, file_name);
  status = 0;
  fcherche(ftext(list), file, status);
  if (status == 0) return true;
  // An undefined name is forgiven once the search gave a plain name.
  if (status == kUndefinedName && !has_comma(buf, len)) {
    status = 0;
    return true;
  }
  return false;
}

}  // namespace

void kfbopend(int& unit, CFText name, const int& mode, CFText descriptor, int& status) {
  char buf[kNameBuffer];
  if (!expand_name(name, buf, kNameBuffer, status)) return;
  fbopend(unit, CFText(buf, kNameBuffer - 1), mode, descriptor, status);
}

void kfbdel(CFText name, int& status) {
  char buf[kNameBuffer - 1];
  if (!expand_name(name, buf, kNameBuffer - 1, status)) return;
  const int n = trimmed_length(buf, kNameBuffer - 1);
  if (!remove_file(std::string_view(buf, static_cast<std::size_t>(n)))) status = kCannotOpen;
}

}  // namespace kvl::support
