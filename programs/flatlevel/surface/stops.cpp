/*
 * Copies the message values into a vector and hands them, with their count, to the run trace's
 * fatal as a pointer and a length.
 */
#include "programs/flatlevel/surface/stops.h"

#include <vector>

#include "machining/trace/errtrace.h"
#include "platform/text.h"

namespace kvl::flatlevel::surface {

void stop_fatal(const char* routine, const char* message, std::initializer_list<int> values) {
  const std::vector<int> v(values);
  const int count = static_cast<int>(v.size());
  machining::fatal(platform::ftext(routine), platform::ftext(message), v.data(), count);
}

}  // namespace kvl::flatlevel::surface
