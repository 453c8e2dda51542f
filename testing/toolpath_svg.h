// A picture of a toolpath result file as SVG: the plan view (XY) and below
// it the elevation (XZ) at the same scale, the moves drawn by their code
// from the point before (-1001 rapid grey dashed, -1002 plunge or ramp
// orange, -1003 cut blue, any other code black), a block marker (-1004)
// lifting the pen, and a legend with the count of each code and the values
// of the header line. Numbers are written in the C locale whatever the
// process's locale.
//
// The result file: a header line "(F10.2,2I10)" (a value and a count), then
// lines "(3F10.3,I6)" of x, y, z and the code; LF or CR LF line ends. A line
// that does not read so is left out and counted in the legend.
#pragma once

#include <string>
#include <string_view>

namespace kvl::testing {

// The SVG text of the result file's bytes; the title heads the picture.
std::string toolpath_svg(std::string_view result, std::string_view title);

// Reads the result file and writes its picture; false (and the reason) when
// either fails.
bool draw_toolpath(const std::string& result_path, const std::string& svg_path, std::string& failure);

}  // namespace kvl::testing
