// Generated inputs of contchain and bandsweep for benchmarks and large
// tests, written into a ProgramJob's $TMP.
#pragma once

#include "testing/program_job.h"

namespace kvl::testing {

// contchain: kvlcon.res of `points` points laid out as blocks of 10, each a
// short straight segment at a scattered place; kvlcon.tab of `levels`
// levels of `pieces` pieces of 10 points (aligned blocks, reused round the
// file); opt01 with D = 1, T = 0.02, M = 2, G = 0.
void write_contchain_inputs(const ProgramJob& job, int points, int levels, int pieces);

// bandsweep: outil.usi of `sections` sections at constant x over 200 x 150,
// `per_section` points each along y, on the height field
// z = 20 + 10 sin(x / 15) cos(y / 20); the tool parameters with section
// step 200 / sections, level step `level_step`, zigzag or one way.
void write_bandsweep_inputs(const ProgramJob& job, int sections, int per_section, float level_step, bool zigzag);

}  // namespace kvl::testing
