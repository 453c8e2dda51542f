/*
 * Passes calls from two families of free functions to one grid object and a table of tools, both
 * held by state(). Entries that work on cells ask cells() or cutting() for a usable grid and turn
 * a null answer into an error code, zero or kNoValue. The kf3_ entries set the tool, trim names or
 * store results around a call to their zb3_ counterpart. A grid needs cells before a tool can be
 * set, and cutting needs both. Nothing here locks, so calls must not overlap.
 */
#include "zmap/zbuf3.h"

#include <climits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "zmap/codes.h"
#include "zmap/mesh.h"
#include "zmap/tool.h"
#include "zmap/zmap.h"

namespace kvl::zmap {

namespace {

// The tool sits behind a pointer so that its address holds while the vector grows or closes a gap;
// zb3_set_tool hands that address to the grid.
struct ToolSlot {
  int handle;
  std::unique_ptr<Tool> tool;
};

// The one grid and the live tools, for the whole process.
struct Zbuf3 {
  std::unique_ptr<ZMap> grid;
  std::vector<ToolSlot> tools;
  int next_handle = 1;
};

// Never destroyed: entries may be called from exit routines.
Zbuf3& state() {
  static Zbuf3* s = new Zbuf3;
  return *s;
}

// A grid object can exist without cells, as after a create that ran out of memory, so testing the
// pointer alone is not enough before reading or cutting.
ZMap* cells() {
  ZMap* g = state().grid.get();
  return g != nullptr && g->has_cells() ? g : nullptr;
}

// The grid with cells and a current tool, or none.
ZMap* cutting() {
  ZMap* g = cells();
  return g != nullptr && g->tool() != nullptr ? g : nullptr;
}

Tool* find_tool(int handle) {
  if (handle <= 0) return nullptr;
  for (ToolSlot& slot : state().tools)
    if (slot.handle == handle) return slot.tool.get();
  return nullptr;
}

// The grid object, made when there is none; none when that fails.
ZMap* grid_object() {
  Zbuf3& s = state();
  if (!s.grid) s.grid.reset(new (std::nothrow) ZMap);
  return s.grid.get();
}

std::string name_of(const char* name) { return name != nullptr ? std::string(name) : std::string(); }

// A text argument without its trailing bytes of code 32 or below and of code
// 128 and above.
std::string trimmed(std::string_view name) {
  // Scans back from the end and stops at the first byte to keep, so blanks inside a name survive:
  // "a b  " gives "a b". A name that ends in a non-ASCII letter loses those bytes, and one with no
  // byte to keep becomes empty.
  std::size_t n = name.size();
  while (n > 0) {
    const unsigned char c = static_cast<unsigned char>(name[n - 1]);
    if (c > 32 && c < 128) break;
    --n;
  }
  return std::string(name.substr(0, n));
}

}  // namespace

// ---- by-value family ----

int zb3_create_grid(float x1, float y1, float x2, float y2, float step, float z0) {
  ZMap* g = grid_object();
  if (g == nullptr) return kNoMemory;
  // kOk does not mean the arguments were used. After a create over 0..10 at step 1, one over 5..50
  // at step 2 returns kOk and the step is still 1; zb3_delete_grid has to come first to change it.
  if (g->has_cells()) return kOk;
  return g->create(x1, y1, x2, y2, step, z0, 0);
}

int zb3_fill_grid(float z) {
  ZMap* g = cells();
  return g != nullptr ? g->fill(z) : kNoGrid;
}

int zb3_raise_segment(float x1, float y1, float z1, float x2, float y2, float z2) {
  ZMap* g = cells();
  return g != nullptr ? g->raise_segment(x1, y1, z1, x2, y2, z2) : 0;
}

int zb3_create_tool(float a, float b, float tolerance) {
  Zbuf3& s = state();
  // Tested before anything is built, because the increment at the end would overflow int at
  // INT_MAX.
  if (s.next_handle == INT_MAX) return 0;
  std::unique_ptr<Tool> tool(new (std::nothrow) Tool);
  if (!tool || tool->build(a, b, tolerance) != kOk) return 0;
  try {
    s.tools.push_back({s.next_handle, std::move(tool)});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The number advances only once the tool is in the table, so a failed build uses none up. After
  // handles 1 and 2, deleting 1 still makes the next one 3.
  return s.next_handle++;
}

void zb3_tool_dims(int handle, float& a, float& b, float& tolerance) {
  const Tool* t = find_tool(handle);
  a = t != nullptr ? t->a() : kNoValue;
  b = t != nullptr ? t->b() : kNoValue;
  tolerance = t != nullptr ? t->tolerance() : kNoValue;
}

int zb3_set_tool(int handle) {
  ZMap* g = cells();
  // The grid is tested first, so a bad handle without a grid gives kNoGrid. With a grid, a bad
  // handle leaves the tool that was set before as the current one.
  if (g == nullptr) return kNoGrid;
  Tool* t = find_tool(handle);
  if (t == nullptr) return kBadArgument;
  return g->set_tool(t);
}

int zb3_tool_point(float x, float y, float z) {
  ZMap* g = cutting();
  return g != nullptr ? g->tool_point(x, y, z) : 0;
}

int zb3_tool_segment(float x1, float y1, float z1, float x2, float y2, float z2) {
  ZMap* g = cutting();
  return g != nullptr ? g->tool_segment(x1, y1, z1, x2, y2, z2) : 0;
}

int zb3_tool_start(float x, float y, float z) {
  ZMap* g = cutting();
  return g != nullptr ? g->tool_start(x, y, z) : 0;
}

int zb3_tool_next(float x, float y, float z) {
  ZMap* g = cutting();
  return g != nullptr ? g->tool_next(x, y, z) : 0;
}

int zb3_tool_end() {
  ZMap* g = cutting();
  return g != nullptr ? g->tool_end() : 0;
}

int zb3_tool_polyline(int n, const float* xs, const float* ys, const float* zs) {
  ZMap* g = cutting();
  if (g == nullptr || n < 1 || xs == nullptr || ys == nullptr || zs == nullptr) return 0;
  // Only the result of tool_end is returned; those of start and next are dropped. With n = 1 the
  // loop does not run, and each array must hold at least n values.
  g->tool_start(xs[0], ys[0], zs[0]);
  for (int i = 1; i < n; ++i) g->tool_next(xs[i], ys[i], zs[i]);
  return g->tool_end();
}

float zb3_zmax_disc(float x, float y, float r) {
  ZMap* g = cells();
  return g != nullptr ? g->zmax_disc(x, y, r) : kNoValue;
}

float zb3_zmax_tool(float x, float y) {
  ZMap* g = cutting();
  return g != nullptr ? g->zmax_tool(x, y) : kNoValue;
}

float zb3_zmax_corridor(float x1, float y1, float x2, float y2, float r) {
  ZMap* g = cells();
  return g != nullptr ? g->zmax_corridor(x1, y1, x2, y2, r) : kNoValue;
}

float zb3_zmax_tool_corridor(float x1, float y1, float x2, float y2) {
  ZMap* g = cutting();
  return g != nullptr ? g->zmax_tool_corridor(x1, y1, x2, y2) : kNoValue;
}

float zb3_drop_tool(float x, float y) {
  ZMap* g = cutting();
  return g != nullptr ? g->drop_tool(x, y) : kNoValue;
}

int zb3_save_grid(const char* name) {
  ZMap* g = cells();
  return g != nullptr ? g->save(name_of(name)) : kNoGrid;
}

int zb3_load_grid(const char* name) {
  // Unlike create, this does not return early on a grid with cells; ZMap::load is still called and
  // answers kGridExists.
  ZMap* g = grid_object();
  if (g == nullptr) return kNoMemory;
  return g->load(name_of(name));
}

float zb3_grid_step() {
  ZMap* g = cells();
  return g != nullptr ? g->step() : 0.0f;
}

void zb3_grid_window(float& xmin, float& ymin, float& xmax, float& ymax) {
  ZMap* g = cells();
  xmin = g != nullptr ? g->xmin() : 0.0f;
  ymin = g != nullptr ? g->ymin() : 0.0f;
  xmax = g != nullptr ? g->xmax() : 0.0f;
  ymax = g != nullptr ? g->ymax() : 0.0f;
}

int zb3_write_mesh(const char* name) {
  ZMap* g = cells();
  if (g == nullptr) return kNoGrid;
  return write_grid_mesh(*g, name_of(name), g->xmin(), g->ymin(), g->xmax(), g->ymax());
}

int zb3_write_lines(const char* name) {
  ZMap* g = cells();
  if (g == nullptr) return kNoGrid;
  return write_grid_lines(*g, name_of(name), g->xmin(), g->ymin(), g->xmax(), g->ymax());
}

int zb3_write_mesh_window(const char* name, float x1, float y1, float x2, float y2) {
  ZMap* g = cells();
  return g != nullptr ? write_grid_mesh(*g, name_of(name), x1, y1, x2, y2) : kNoGrid;
}

int zb3_write_lines_window(const char* name, float x1, float y1, float x2, float y2) {
  ZMap* g = cells();
  return g != nullptr ? write_grid_lines(*g, name_of(name), x1, y1, x2, y2) : kNoGrid;
}

void zb3_delete_tool(int handle) {
  std::vector<ToolSlot>& tools = state().tools;
  for (std::size_t i = 0; i < tools.size(); ++i)
    if (tools[i].handle == handle) {
      tools.erase(tools.begin() + static_cast<std::ptrdiff_t>(i));  // the tool unlinks itself
      return;
    }
}

// Tools stay in the table with their handles, but must be set again on the next grid before they
// cut.
void zb3_delete_grid() { state().grid.reset(); }

// ---- by-reference family ----

namespace {

// Makes the tool current; false (nothing to do) when that fails.
bool make_current(int handle) { return zb3_set_tool(handle) == kOk; }

}  // namespace

void kf3_create_grid(const float& x1, const float& y1, const float& x2, const float& y2, const float& step,
                     const float& z0, int& ierr) {
  ierr = zb3_create_grid(x1, y1, x2, y2, step, z0);
}

int kf3_fill_grid(const float& z, int& ierr) {
  ierr = zb3_fill_grid(z);
  return ierr;
}

void kf3_grid_window(float& xmin, float& ymin, float& xmax, float& ymax) { zb3_grid_window(xmin, ymin, xmax, ymax); }

void kf3_grid_step(float& step) { step = zb3_grid_step(); }

int kf3_raise_segment(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
                      const float& z2) {
  return zb3_raise_segment(x1, y1, z1, x2, y2, z2);
}

void kf3_create_tool(const float& a, const float& b, const float& tolerance, int& tool) {
  tool = zb3_create_tool(a, b, tolerance);
}

void kf3_tool_dims(const int& tool, float& a, float& b, float& tolerance) { zb3_tool_dims(tool, a, b, tolerance); }

// The tool stays current afterwards, so a later zb3_ call without a handle works with it. With a
// bad handle nothing is cut, even if another tool is current.
int kf3_tool_point(const float& x, const float& y, const float& z, const int& tool) {
  return make_current(tool) ? zb3_tool_point(x, y, z) : 0;
}

void kf3_tool_segment(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
                      const float& z2, const int& tool) {
  if (make_current(tool)) zb3_tool_segment(x1, y1, z1, x2, y2, z2);
}

int kf3_tool_start(const float& x, const float& y, const float& z, const int& tool) {
  return make_current(tool) ? zb3_tool_start(x, y, z) : 0;
}

// Sets the tool again in the middle of a run, so ZMap::set_tool must keep the run going when given
// the tool it already has.
int kf3_tool_next(const float& x, const float& y, const float& z, const int& tool) {
  return make_current(tool) ? zb3_tool_next(x, y, z) : 0;
}

int kf3_tool_end(const int& tool) { return make_current(tool) ? zb3_tool_end() : 0; }

int kf3_tool_polyline(const int& n, const float* xs, const float* ys, const float* zs, const int& tool) {
  return make_current(tool) ? zb3_tool_polyline(n, xs, ys, zs) : 0;
}

void kf3_drop_tool(const float& x, const float& y, float& z, const int& tool) {
  z = make_current(tool) ? zb3_drop_tool(x, y) : kNoValue;
}

// The inputs are copied into the by-value call before z is written, so z may be the same variable
// as x, y or r.
void kf3_zmax_disc(const float& x, const float& y, const float& r, float& z) { z = zb3_zmax_disc(x, y, r); }

void kf3_zmax_corridor(const float& x1, const float& y1, const float& x2, const float& y2, const float& r,
                       float& z) {
  z = zb3_zmax_corridor(x1, y1, x2, y2, r);
}

int kf3_save_grid(std::string_view name, int& ierr) {
  // The trimmed string is a temporary that lasts until the call returns. Passing it as a C string
  // also ends the name at the first zero byte inside it.
  ierr = zb3_save_grid(trimmed(name).c_str());
  return ierr;
}

int kf3_load_grid(std::string_view name, int& ierr) {
  ierr = zb3_load_grid(trimmed(name).c_str());
  return ierr;
}

int kf3_write_mesh(std::string_view name, const float& x1, const float& y1, const float& x2, const float& y2) {
  return zb3_write_mesh_window(trimmed(name).c_str(), x1, y1, x2, y2);
}

int kf3_write_lines(std::string_view name, const float& x1, const float& y1, const float& x2, const float& y2) {
  return zb3_write_lines_window(trimmed(name).c_str(), x1, y1, x2, y2);
}

void kf3_delete_tool(const int& tool) { zb3_delete_tool(tool); }

void kf3_delete_grid() { zb3_delete_grid(); }

}  // namespace kvl::zmap
