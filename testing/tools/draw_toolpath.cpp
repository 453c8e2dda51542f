// draw_toolpath: the picture of a toolpath result file as SVG.
//   draw_toolpath <result file> <picture.svg>
#include <cstdio>
#include <string>

#include "testing/toolpath_svg.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: draw_toolpath <result file> <picture.svg>\n");
    return 2;
  }
  std::string failure;
  if (!kvl::testing::draw_toolpath(argv[1], argv[2], failure)) {
    std::fprintf(stderr, "draw_toolpath: %s\n", failure.c_str());
    return 1;
  }
  return 0;
}
