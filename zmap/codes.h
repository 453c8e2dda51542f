// Return codes and marker values shared by the z-map engine's classes and
// its two entry families.
#pragma once

namespace kvl::zmap {

enum Code : int {
  kOk = 0,
  kNoGrid = 1,       // the grid has no cells
  kGridExists = 2,   // the grid already has cells
  kNoMemory = 3,     // out of memory, or sizes beyond what a grid can hold
  kCannotOpen = 4,   // the file cannot be opened
  kReadError = 5,    // short read or a grid file that does not hold together
  kWriteError = 6,   // short write, failed flush or close
  kNoMesh = 7,       // the tool has no mesh
  kMeshExists = 8,   // the tool already has a mesh
  kBadArgument = 10  // null tool, tolerance not below the radius, empty export window
};

// "No value": height queries that find nothing, dimensions of a null tool.
inline constexpr float kNoValue = -99999.0f;

}  // namespace kvl::zmap
