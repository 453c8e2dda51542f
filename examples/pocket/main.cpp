// pocket_job: writes the bundled example job "pocket" afresh under the
// directory given (any job there before is removed), for levrough to run on:
//   pocket_job <directory> [--contours-only]
// With --contours-only the contour files hold the contours alone, as the
// module before contprep writes them. The job's environment (KVLHOME,
// KVLZONE, KVLTMP, KVLLANG, KVLUNITS) is the one levrough_env gives.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "examples/pocket/pocket_job.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--contours-only")) {
    std::fprintf(stderr, "usage: pocket_job <directory> [--contours-only]\n");
    return 2;
  }
  const std::string root = std::filesystem::absolute(argv[1]).lexically_normal().string();
  try {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    for (const auto& name : kvl::testing::levrough_env_unset()) ::unsetenv(name.c_str());
    for (const auto& [name, value] : kvl::testing::levrough_env(root)) ::setenv(name.c_str(), value.c_str(), 1);
    kvl::examples::write_pocket_job(root, kvl::examples::pocket_example(), argc == 3);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pocket_job: %s\n", e.what());
    return 1;
  }
  return 0;
}
