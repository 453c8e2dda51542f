/*
 * Both the four-character comparison and the text given to the stop read one local, fixed-width
 * copy, not the caller's view.
 */
#include "programs/flatlevel/surface/version.h"

#include "platform/stop.h"
#include "platform/text.h"

namespace kvl::flatlevel::surface {

void check_module_version(std::string_view version) {
  char text[kVersionTextLength];
  platform::copy(platform::FText(text), version);
  if (std::string_view(text, 4) == "toto") platform::run_time_stop(std::string_view(text, kVersionTextLength));
}

}  // namespace kvl::flatlevel::surface
