/*
 * Holds the process-wide variant, which reads as standard until it is set.
 */
#include "platform/variant.h"

namespace kvl::platform {

namespace {
Variant g_variant = Variant::standard;
}

void set_variant(Variant v) { g_variant = v; }
Variant variant() { return g_variant; }

}  // namespace kvl::platform
