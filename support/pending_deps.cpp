// TEMPORARY stand-ins for the name services that land from another branch.
#include "support/pending_deps.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/process.h"

namespace kvl::support {

// Rewrites buffer in place in two passes: each $NAME is replaced by its environment value, then
// each run of slashes or backslashes becomes one backslash. With TMP=/x, "$TMP//a.b" becomes
// "\x\a.b".
int expfic_c(char* buffer, int size) {
  std::string in = buffer, out;
  int status = 0;
  for (std::size_t k = 0; k < in.size();) {
    if (in[k] == '$') {
      std::size_t e = k + 1;
      while (e < in.size() && std::strchr("$/\\ .,;{()}", in[e]) == nullptr) ++e;
      const std::string name = in.substr(k + 1, e - k - 1);
      auto v = platform::env_lookup(name);
      // An unset name does not stop the expansion: Undefined_ and the name go into the text, and
      // -43 is reported once the result has been stored.
      if (!v) {
        status = -43;
        out += "Undefined_" + name;
      } else {
        out += *v;
      }
      k = e;
    } else {
      out += in[k++];
    }
  }
  std::string norm;
  for (std::size_t k = 0; k < out.size();) {
    if (out[k] == '/' || out[k] == '\\') {
      norm += '\\';
      while (k < out.size() && (out[k] == '/' || out[k] == '\\')) ++k;
      continue;
    }
    norm += out[k++];
  }
  // The closing NUL needs a byte too, so a result of exactly size characters gives -32 and leaves
  // buffer unchanged.
  if (static_cast<int>(norm.size()) >= size) return -32;
  std::memcpy(buffer, norm.c_str(), norm.size() + 1);
  return status;
}

int fornom_c(char* buffer, int size) {
  int st = expfic_c(buffer, size);
  if (st != 0) return st;
  return platform::file_exists(buffer) ? 0 : -21;
}

const char* getfilename(const char*, const char*) { return nullptr; }

// 30012 gives outil12.3. Below 10000, %.0d prints nothing for the zero but still consumes its
// argument. The next call overwrites the returned text.
const char* tool_file_name(int n, const char* suffix) {
  static char buf[64];
  if (n == 0)
    std::snprintf(buf, sizeof buf, "outil%s", suffix ? suffix : "");
  else
    std::snprintf(buf, sizeof buf, n / 10000 ? "outil%d.%d%s" : "outil%d%.0d%s", n % 10000, n / 10000, suffix ? suffix : "");
  return buf;
}

const char* tool_file_path(int n, const char* suffix) {
  static char buf[1024];
  std::snprintf(buf, sizeof buf, "%s/%s", n != 0 ? "$KVLZONE" : "$TMP", tool_file_name(n, suffix));
  expfic_c(buf, sizeof buf);
  return buf;
}

}  // namespace kvl::support
