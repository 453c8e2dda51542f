// Text exports of the grid and the tool, for viewing. Numbers are written
// in the "C" locale as printf writes them ("%f", "%10.3f", "%10d", "%6d")
// whatever the process locale; lines end with CR LF. A file is written beside
// its name and renamed over it once complete (zfile.h).
//
// Codes: 0; 1 the grid has no cells (tested first); 10 an empty window (a
// range of one node or none, in x or in y); 7 a tool without facets; 4 the
// file cannot be opened; 6 a write, flush or close failed.
#pragma once

#include <string>

#include "zmap/point.h"

namespace kvl::zmap {

class ZMap;
class Tool;

// The window (corners in any order) is cut to the grid window; its
// nearest-node index ranges are written.
// Mesh: "1 0 * mesh", the node counts in x and y, then for each x index and
// within it each y index "x y height" ("%f %f %f"), then "0".
int write_grid_mesh(const ZMap& grid, const std::string& name, float x1, float y1, float x2, float y2);
// Lines: a header of 99999.0, 0, 0, 0 ("%10.3f%10d%10d%6d"), then for each x
// index a polyline along y of "%10.3f%10.3f%10.3f%6d" node lines with code
// -1003 closed by the separator 99999.0, 99999.0, 99999.0, 9999; then for
// each y index a polyline along x.
int write_grid_lines(const ZMap& grid, const std::string& name, float x1, float y1, float x2, float y2);

// Tool facets: "3 0 * facets", each triangle as "4" and its three vertices
// and the first again ("%10.3f%10.3f%10.3f"), then "0". The swept forms
// write each facet at B when its normal faces the motion B - A, else at A,
// and the two triangles of each silhouette quad (its points sorted as for
// cutting, not snapped: there is no grid). The motion form sweeps from the
// origin along V.
int write_tool_facets(const Tool& tool, const std::string& name);
int write_tool_facets(const Tool& tool, const std::string& name, const Point& v);
int write_tool_facets(const Tool& tool, const std::string& name, const Point& a, const Point& b);
// Tool lines: a header of 10.0, 0, 0, 0 ("%10.3f%10d%10d%6d"), then each
// triangle as four points (the first repeated) with code -1003 and the
// separator line; the tool at a point, or swept between two points.
int write_tool_lines(const Tool& tool, const std::string& name, const Point& p);
int write_tool_lines(const Tool& tool, const std::string& name, const Point& a, const Point& b);

}  // namespace kvl::zmap
