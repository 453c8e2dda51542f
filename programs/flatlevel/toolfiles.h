// The tool's files that flatlevel reads in the job directory, besides the
// parameter file:
//
//   outil<N>.mul  a frame file (nine lines: a title, then the matrices)
//                 followed by two free-format lines "xmin xmax" and
//                 "ymin ymax": the part's extents. multvu reads the extents
//                 (times the zone's unit factor); load_tool_frame loads the
//                 frame into frame slot 3 with the unit factor as scale.
//   outil<N>.bin  unformatted records of three reals x, y, z: the boundary
//                 polygon of the level pass when parameter 40 is not 0; its
//                 (x, y) are used, as many as the file holds.
//
// A missing or unreadable .mul stops the run through errmsg naming the file
// ("outil<N>.mul: not found", "outil<N>.mul: record <n> cannot be read" for
// a line of the extents, lines counted from 1, "outil<N>.mul: frame cannot
// be read"): the extents and the frame would be garbage. A missing .bin
// gives an empty boundary (which clips nothing); a record of it that cannot
// be read, or holds a value that is not a number, stops the run with
// "outil<N>.bin: record <n> cannot be read". The files are kept.
//
// Each reader has a load form that gives an Outcome and never stops (tests,
// fuzz targets), and the form the passes call, which stops on failure.
#pragma once

#include <string>
#include <string_view>

#include "programs/flatlevel/loops.h"
#include "programs/workfiles/stops.h"

namespace kvl::flatlevel {

inline constexpr int kMulHeaderLines = 9;

struct Extents {
  float xmin = 0.0f;
  float xmax = 0.0f;
  float ymin = 0.0f;
  float ymax = 0.0f;
};

// The name of a tool file: nomoutil's expanded name, and the same without
// its directory (as the messages give it).
std::string tool_file(int tool, const char* extension);
std::string tool_file_short(int tool, const char* extension);

// The extents of the named .mul file (a system name) times `scale`; `file`
// is the name the messages give.
workfiles::Outcome load_extents(const std::string& name, std::string_view file, float scale, Extents& extents);
// multvu: the part extents of outil<N>.mul times the zone's unit factor.
void multvu(const int& tool, float& xmin, float& xmax, float& ymin, float& ymax);

// Loads outil<N>.mul into frame slot 3 with the zone's unit factor.
workfiles::Outcome load_frame(int tool);
void load_tool_frame(int tool);

// The boundary polygon of the named .bin file (absent when it does not open).
workfiles::Outcome load_boundary_file(const std::string& name, LoopList& boundary);
// The boundary of outil<N>.bin: empty when the file is missing.
void read_boundary(int tool, LoopList& boundary);

}  // namespace kvl::flatlevel
