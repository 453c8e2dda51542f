// The flat pass (run C of flatlevel): the one entry through which the run
// calls it. The pass lives in its own library (programs/flatlevel/flatpass/,
// kvl_flatpass).
//
// When the run calls usplan, it has already (run.h):
//   - set the flatlevel variant of the support library and opened the
//     run's error trace (errinit): $TMP/erreur.tmp holds the version text;
//   - read the tool parameters once with lioutil and checked parameter 1
//     (the pass reads them again itself, as its inputs are files and rdata);
//   - found $TMP/optimiz.tmp present and $TMP/stock.tmp absent;
//   - loaded the part model bases $KVLZONE/base.dim and base.res (libase,
//     its status not tested: a job without them is queried as a part with
//     no face), read the tool's safety height (lizsecu, for its side effect
//     on the tool information file) and set the tool of the part-model
//     height queries (inioutb with max(r3 + r10, 0.2) and
//     max(max(r3, r4) + r10 - that, 0), tool number parameter 2), which also
//     loaded frame slot 3 from the tool's outil<N>.mul.
//
// What the pass gives back: status 0 when it ran to its end (the pass files
// rewritten, $TMP/flat.tmp written), any other value when it did not (1:
// there is no level list). On a non-zero status the run shows "no toolpath
// calculated !" through errmsg and stops with exit code 1, leaving the error
// marker, so that no later program takes a half-done flat pass for a
// result. The pass may also stop the run itself, through errmsg and the
// ordered shutdown (exit code 1, marker left), for its own fatal conditions
// ("nb > 10000 !"); it never ends the process with code 0.
//
// The pass owns the files it opens and closes them before it returns.
#pragma once

namespace kvl::flatlevel {

// Runs the flat pass; status 0 on success, non-zero on failure.
void usplan(int& status);

}  // namespace kvl::flatlevel
