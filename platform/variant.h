// The program variant: which program this process is. Each program sets it
// first thing in main; support modules read it where their behaviour differs
// between programs.
#pragma once

namespace kvl::platform {

enum class Variant { standard, flatlevel, contchain, bandsweep };

void set_variant(Variant v);
Variant variant();

}  // namespace kvl::platform
