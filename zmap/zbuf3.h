// The z-map interface: two entry families over ONE process-wide grid and a
// table of cutter handles. The by-value family (zb3_) takes values and
// returns its result; the by-reference family (kf3_) takes every argument by
// reference, writes its results to output arguments, takes names as text
// arguments, and first makes the passed tool current where it takes one.
//
// Tool handles are 32-bit numbers into a table of live tools, 0 meaning
// none; a number is never handed out twice, so a deleted handle stays
// invalid. A null or deleted handle gives 10 (or the entry's no-value result)
// and touches nothing.
//
// Lifecycle: create (or load) the grid, raise or fill it, create tools, cut
// and query (zb3_set_tool first in the by-value family), save or export,
// delete tools, delete the grid.
// - A create while the grid has cells returns 0 and leaves it unchanged. A
//   create or load after one that failed builds the grid in the same object;
//   a create returns 0 only when the cells exist.
// - Deleting the grid leaves its tools without grid; deleting a tool leaves
//   the grid without current tool; a tool is prepared again for a new grid.
// - Entries that check the grid (fill, set tool, save, exports) return 1
//   when it has no cells. The others do nothing and return the no-value
//   result without grid or current tool: cut flags 0, step counts 0,
//   heights and dimensions -99999, step and window 0.
// - Text names are used without their trailing bytes of code 32 or below and
//   of code 128 and above.
//
// One caller at a time: the engine keeps its working state in the grid.
#pragma once

#include <string_view>

namespace kvl::zmap {

// ---- by-value family ----
int zb3_create_grid(float x1, float y1, float x2, float y2, float step, float z0);
int zb3_fill_grid(float z);
int zb3_raise_segment(float x1, float y1, float z1, float x2, float y2, float z2);
// a = corner radius, b = radius: a = 0 flat end of radius b; b = 0 ball of
// radius a; else torus. Handle, 0 when building failed.
int zb3_create_tool(float a, float b, float tolerance);
void zb3_tool_dims(int tool, float& a, float& b, float& tolerance);
int zb3_set_tool(int tool);
int zb3_tool_point(float x, float y, float z);
int zb3_tool_segment(float x1, float y1, float z1, float x2, float y2, float z2);
int zb3_tool_start(float x, float y, float z);
int zb3_tool_next(float x, float y, float z);
int zb3_tool_end();
// Start at point 1, next for points 2 to n, end; 0 and nothing cut for n < 1.
int zb3_tool_polyline(int n, const float* xs, const float* ys, const float* zs);
float zb3_zmax_disc(float x, float y, float r);
float zb3_zmax_tool(float x, float y);
float zb3_zmax_corridor(float x1, float y1, float x2, float y2, float r);
float zb3_zmax_tool_corridor(float x1, float y1, float x2, float y2);
float zb3_drop_tool(float x, float y);
int zb3_save_grid(const char* name);
int zb3_load_grid(const char* name);
float zb3_grid_step();
void zb3_grid_window(float& xmin, float& ymin, float& xmax, float& ymax);
int zb3_write_mesh(const char* name);
int zb3_write_lines(const char* name);
int zb3_write_mesh_window(const char* name, float x1, float y1, float x2, float y2);
int zb3_write_lines_window(const char* name, float x1, float y1, float x2, float y2);
void zb3_delete_tool(int tool);
void zb3_delete_grid();

// ---- by-reference family ----
void kf3_create_grid(const float& x1, const float& y1, const float& x2, const float& y2, const float& step,
                     const float& z0, int& ierr);
int kf3_fill_grid(const float& z, int& ierr);
void kf3_grid_window(float& xmin, float& ymin, float& xmax, float& ymax);
void kf3_grid_step(float& step);
int kf3_raise_segment(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
                      const float& z2);
void kf3_create_tool(const float& a, const float& b, const float& tolerance, int& tool);
void kf3_tool_dims(const int& tool, float& a, float& b, float& tolerance);
int kf3_tool_point(const float& x, const float& y, const float& z, const int& tool);
void kf3_tool_segment(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
                      const float& z2, const int& tool);
int kf3_tool_start(const float& x, const float& y, const float& z, const int& tool);
int kf3_tool_next(const float& x, const float& y, const float& z, const int& tool);
int kf3_tool_end(const int& tool);
int kf3_tool_polyline(const int& n, const float* xs, const float* ys, const float* zs, const int& tool);
void kf3_drop_tool(const float& x, const float& y, float& z, const int& tool);
void kf3_zmax_disc(const float& x, const float& y, const float& r, float& z);
void kf3_zmax_corridor(const float& x1, const float& y1, const float& x2, const float& y2, const float& r,
                       float& z);
int kf3_save_grid(std::string_view name, int& ierr);
int kf3_load_grid(std::string_view name, int& ierr);
int kf3_write_mesh(std::string_view name, const float& x1, const float& y1, const float& x2, const float& y2);
int kf3_write_lines(std::string_view name, const float& x1, const float& y1, const float& x2, const float& y2);
void kf3_delete_tool(const int& tool);
void kf3_delete_grid();

}  // namespace kvl::zmap
