// pocket_job: writes the bundled example job "pocket" for one program's
// copy under the directory given. The job's environment (KVLHOME, KVLZONE,
// KVLTMP, KVLLANG, KVLUNITS) is the one levrough_env gives.
//   pocket_job <directory> [--contours-only | --finishing]
//       levrough's copy, afresh (any job there before is removed); with
//       --contours-only the contour files hold the contours alone, as the
//       module before contprep writes them; with --finishing the job also
//       holds the inputs of contchain and bandsweep (pocket_finish.h).
//   pocket_job <directory> --flat-levels
//       flatlevel's copy for its level pass (run A), afresh.
//   pocket_job <directory> --flat-stock
//       adds to flatlevel's copy, after run A, what the module outside the
//       system writes before the stock pass (run B): the pass order, the
//       pass files, the stock sections and the option file opt02, which the
//       flat pass (run C) reads after it.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "examples/pocket/pocket_finish.h"
#include "examples/pocket/pocket_job.h"

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[2] : "";
  if (argc < 2 || argc > 3 ||
      (argc == 3 && mode != "--contours-only" && mode != "--finishing" && mode != "--flat-levels" &&
       mode != "--flat-stock")) {
    std::fprintf(stderr,
                 "usage: pocket_job <directory> [--contours-only | --finishing | --flat-levels | --flat-stock]\n");
    return 2;
  }
  const std::string root = std::filesystem::absolute(argv[1]).lexically_normal().string();
  try {
    if (mode != "--flat-stock") {
      std::filesystem::remove_all(root);
      std::filesystem::create_directories(root);
    }
    for (const auto& name : kvl::testing::levrough_env_unset()) ::unsetenv(name.c_str());
    for (const auto& [name, value] : kvl::testing::levrough_env(root)) ::setenv(name.c_str(), value.c_str(), 1);
    const kvl::examples::PocketTables tables = kvl::examples::pocket_example();
    if (mode == "--flat-levels") {
      kvl::examples::write_flat_job(root, tables);
    } else if (mode == "--flat-stock") {
      kvl::examples::write_flat_between(root, tables);
    } else {
      kvl::examples::write_pocket_job(root, tables, mode == "--contours-only");
      if (mode == "--finishing") kvl::examples::write_finishing_inputs(root, tables);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pocket_job: %s\n", e.what());
    return 1;
  }
  return 0;
}
