#include "machining/trace/fileunits.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "machining/trace/errtrace.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "platform/variant.h"
#include "support/environment/dirfuns.h"
#include "support/environment/expand.h"
#include "support/environment/fsearch.h"

namespace kvl::machining {

namespace {

using platform::CFText;
using platform::FText;

constexpr int kFirstFreeUnit = 3;
constexpr int kExpansionRoom = 2048;  // the pre-check: a list name expanded whole
constexpr int kNameInMessage = 64;    // opensq quotes this much of the name

enum OpenError { kDone = 0, kOpenFailed = 1, kDeleteFailed = 2, kNoFile = 3, kEndFailed = 4, kRewindFailed = 5 };

// The name a message quotes: the expanded name when the expansion worked,
// else the name as given; its first `room` characters without trailing
// blanks.
std::string quoted_name(CFText given, CFText expanded, int expansion, int room) {
  const std::string_view name = (expansion == platform::kOk || expansion == platform::kCannotOpen)
                                    ? expanded.view()
                                    : given.view();
  const CFText head(name.data(), std::min(room, static_cast<int>(name.size())));
  return std::string(head.trimmed());
}

// Steps 3 to 5 of the open on an expanded, non-blank name.
int open_formatted(int unit, const std::string& path, int m) {
  const bool existed = platform::file_exists(path);
  if (m == 1 && !existed) return kNoFile;
  platform::OpenOptions options;
  options.status = m == 1 ? platform::FileStatus::old_file : platform::FileStatus::unknown;
  // An append is positioned by the open itself, after the last byte (a last
  // line without line end gets its CR LF before the first new record):
  // reading every record to find the end would cost the whole file at each
  // open of a file that grows by appends.
  if (m == 3) options.position = platform::FilePosition::append;
  if (platform::unit_open(unit, path, options) != platform::kOk) return kOpenFailed;
  if (m == 3) return kDone;
  if (m == 2 && existed) {
    if (platform::unit_close(unit, platform::CloseMode::remove) != platform::kOk) return kDeleteFailed;
    options.status = platform::FileStatus::new_file;
    if (platform::unit_open(unit, path, options) != platform::kOk) return kOpenFailed;
  }
  return platform::unit_rewind(unit) == platform::kOk ? kDone : kRewindFailed;
}

// The expansion with the search (fornom) or, for the opens, with the
// search of lists alone (fornom_open).
int expand_name(CFText name, FText result, bool for_open) {
  // The expansion alone first: the search below gives -21 also after an
  // undefined name was replaced, which would pass for a file not there yet.
  std::string scratch(kExpansionRoom, ' ');
  int st = platform::kOk;
  support::expfic2(name, platform::ftext(scratch), st);
  if (st != platform::kOk) {
    platform::pad(result);
    return st;
  }
  if (for_open)
    support::fornom_open(name, result, st);
  else
    support::fornom(name, result, st);
  return st;
}

// The opens tell the file's existence themselves and take a missing file
// (-21) as a name that worked: the existence test of the search is left
// out, since for a missing file it lists the whole directory, and a run
// that creates a scratch file anew for every pass beside thousands of
// others would pay for that listing every time.
int expand_open_name(CFText name, FText result) { return expand_name(name, result, true); }

}  // namespace

int expand_file_name(CFText name, FText result) { return expand_name(name, result, false); }

int iulibre() { return platform::free_unit(kFirstFreeUnit); }

void opensq(const int& unit, CFText name, const int& mode, int& error) {
  char expanded[kNameWork];
  const FText work(expanded);
  const int expansion = expand_open_name(name, work);
  const int m = mode < 0 ? -mode : mode;
  if (m < 1 || m > 3) {
    fatal1(platform::ftext("opensq(" + quoted_name(name, work, expansion, kNameInMessage) + ")"),
           platform::ftext("mode=%"), m);
  }
  const std::string path(work.trimmed());
  int err = kDone;
  if (expansion != platform::kOk && expansion != platform::kCannotOpen)
    err = expansion;
  else if (path.empty())
    err = m == 1 ? kNoFile : kOpenFailed;
  else
    err = open_formatted(unit, path, m);

  if (mode < 0) {
    if (err != kDone) {
      // The values go in here, so that a '%' in the name stays as it is.
      fatal_text("opensq", "Fichier " + quoted_name(name, work, expansion, kNameInMessage) +
                               " iomode= " + std::to_string(m) + ", err= " + std::to_string(err));
    }
    error = kDone;
    return;
  }
  error = err;
  if (err != kDone && platform::unit_is_open(unit)) (void)platform::unit_close(unit);
}

void ouvsq(const int& unit, CFText name, const int& mode, int& error) { opensq(unit, name, mode, error); }

void opennf(const int& unit, CFText name, const int& mode, int& status) {
  char expanded[kNameWork];
  const FText work(expanded);
  const int expansion = expand_open_name(name, work);
  if (expansion != platform::kOk && expansion != platform::kCannotOpen) {
    status = expansion;
    return;
  }
  const std::string path(work.trimmed());
  platform::OpenOptions options;
  options.form = platform::RecordForm::unformatted;
  if (mode == 2) {
    if (platform::file_exists(path)) (void)platform::remove_file(path);
    options.status = platform::FileStatus::new_file;
  } else {
    if (path.empty() || !platform::file_exists(path)) {
      status = platform::kCannotOpen;
      return;
    }
    options.status = platform::FileStatus::old_file;
  }
  if (path.empty() || platform::unit_open(unit, path, options) != platform::kOk)
    fatal_text("opennf", "Cannot open file " + path);
  status = platform::kOk;
}

void existf(CFText name, int& result) {
  char expanded[kNameWork];
  int st = 0;
  support::fornom(name, FText(expanded), st);
  result = st == platform::kOk ? 1 : 0;
}

void nomoutil(const int& number, FText result, CFText extension, int& status) {
  std::string name;
  const bool whole = platform::variant() == platform::Variant::contchain;
  if (whole ? number < 1 : number == 0)
    name = "$TMP/outil";
  else
    name = "$KVLZONE/outil" + (whole ? std::to_string(number) : std::string(support::tool_number_text(number)));
  name += extension.trimmed();
  char expanded[kNameWork];
  const FText work(expanded);
  status = expand_file_name(platform::ftext(name), work);
  if (status == platform::kCannotOpen) status = platform::kOk;
  if (status != platform::kOk) {
    platform::pad(result);
    return;
  }
  // Left-justified: the expansion may leave leading blanks.
  std::string_view text = work.trimmed();
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(' ')));
  if (!platform::copy_checked(result, text)) {
    platform::pad(result);
    status = platform::kTooLong;
  }
}

void nomoutil(const int& number, FText result, CFText extension) {
  int status = 0;
  nomoutil(number, result, extension, status);
}

}  // namespace kvl::machining
