// Fatal stops of the surface library: fatal of the run trace with the
// routine's name, the message and its '%' values.
#pragma once

#include <initializer_list>

namespace kvl::flatlevel::surface {

[[noreturn]] void stop_fatal(const char* routine, const char* message, std::initializer_list<int> values = {});

}  // namespace kvl::flatlevel::surface
