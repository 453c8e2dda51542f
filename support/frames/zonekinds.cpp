/*
 * Turns the number of a job file kind into a path pattern, an extension or an expanded path. A
 * lookup finds the table row, a non-empty entry in the file-name database replaces the row's
 * pattern, and the name then takes the place of "*" before the environment variables are expanded.
 * The extension and path functions both get their pattern from zone_file_kind, so an override
 * reaches them too.
 */
#include "support/frames/zonekinds.h"

#include <cstring>

#include "platform/status.h"
#include "platform/variant.h"
#include "support/environment/environ.h"
#include "support/environment/expand.h"

namespace kvl::support {
namespace {

// keyword is the key looked up in the database section; pattern applies when that key has no
// value.
struct ZoneFileKind {
  int id;
  const char* keyword;
  const char* pattern;
};

constexpr ZoneFileKind kKinds[] = {
    {101, "VIEW", "$KVLZONE/$KVLDATA/*.trn"},
    {102, "POINTS", "$KVLZONE/$KVLDATA/*.pnt"},
    {103, "CURVES", "$KVLZONE/$KVLDATA/*.crv"},
    {104, "LIMITS", "$KVLZONE/$KVLDATA/*.ccv"},
    {105, "AXIS_SYSTEM", "$KVLDATA/*.ref"},
    {106, "LEVELS", "$KVLZONE/$KVLDATA/*.lev"},
    {1010, "TOOLPATH", "$KVLZONE/*.res"},
    {1011, "EDITED_TOOLPATH", "$KVLZONE/*.edt"},
    {1012, "TOOL_PARAMETERS", "$KVLZONE/*.par"},
    {1013, "TOOL_LIMITS_NAME", "$KVLZONE/*.nom"},
    {1014, "TOOL_Z_MAX", "$KVLZONE/*.zma"},
    {1015, "TOOL_LIMITS", "$KVLZONE/*.lim"},
    {1016, "TOOL_VIEW", "$KVLZONE/*.mul"},
    {1017, "TOOL_DRILL_POINTS", "$KVLZONE/*.per"},
    {1018, "TOOL_LEVELS", "$KVLZONE/*.niv"},
    {1019, "TOOL_MACHINED_CURVE", "$KVLZONE/*.cur"},
    {1020, "PART", "$KVLZONE/basepart.bas"},
    {1021, "SURFACES", "$KVLZONE/baseface.bas"},
    {1022, "KORVEL_AXIS_SYSTEM", "$KVLZONE/transfo.dat"},
    {1023, "RESTMAT_CONTOUR", "$KVLZONE/restlim.res"},
    {1024, "RESTMAT_GRID", "$KVLZONE/restmat.res"},
    {1025, "STOCK", "$KVLZONE/stock.res"},
    {1026, "HOLDER", "$KVLZONE/*.hld"},
};

constexpr const char* kUnknownPattern = "*";

// A null result also skips the database, so an override for the holder kind has no effect in
// contchain.
const ZoneFileKind* find_kind(int id) {
  // contchain's table stops before the holder files.
  if (id == kKindHolder && platform::variant() == platform::Variant::contchain) return nullptr;
  for (const auto& kind : kKinds)
    if (kind.id == id) return &kind;
  return nullptr;
}

}  // namespace

const char* zone_file_kind(int id) {
  const ZoneFileKind* kind = find_kind(id);
  if (kind == nullptr) return kUnknownPattern;
  const char* override_pattern = getfilename(kFileNamesSection, kind->keyword);
  if (override_pattern != nullptr && override_pattern[0] != '\0') return override_pattern;
  return kind->pattern;
}

const char* zone_file_ext(int id) {
  const char* pattern = zone_file_kind(id);
  const char* dot = std::strrchr(pattern, '.');
  return dot != nullptr ? dot + 1 : pattern;
}

int zone_file_name(char* buffer, int id, const char* name, int size) {
  const char* pattern = zone_file_kind(id);
  const std::size_t pattern_length = std::strlen(pattern);
  // size < 1 is tested before the cast, since a negative size - 1 would turn into a huge unsigned
  // number.
  if (buffer == nullptr || size < 1 || pattern_length > static_cast<std::size_t>(size - 1))
    return platform::kNameTooLong;
  const char* star = std::strchr(pattern, '*');
  if (name != nullptr && name[0] != '\0' && star != nullptr) {
    const std::size_t name_length = std::strlen(name);
    // The name replaces "*" (one less) and the NUL is added (one more), so the bytes needed equal
    // the two lengths added: "*" with "abc" needs 4.
    if (pattern_length + name_length > static_cast<std::size_t>(size)) return platform::kNameTooLong;
    const std::size_t before = static_cast<std::size_t>(star - pattern);
    std::memcpy(buffer, pattern, before);
    std::memcpy(buffer + before, name, name_length);
    std::memcpy(buffer + before + name_length, star + 1, pattern_length - before);  // with the NUL
  } else {
    std::memcpy(buffer, pattern, pattern_length + 1);
  }
  // Expands in place, so size must also hold the expanded path. From here on a failure no longer
  // leaves the buffer as the caller passed it.
  return expfic_c(buffer, size);
}

}  // namespace kvl::support
