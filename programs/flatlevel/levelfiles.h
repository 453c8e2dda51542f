// The files the level pass writes for the roughing programs: the level list
// $TMP/level.tmp and the level files $TMP/niv<L>.tmp (layouts:
// programs/workfiles/records.h), and in debug mode the tool's curve file
// $KVLZONE/outil<N>.cur.
//
// Level L at height Z, with the height offset o = rdata(3) + rdata(10):
//   - level.tmp gets the list-directed line " L Z+o";
//   - niv<L>.tmp is created anew: the record (99999, 99999, 99999, 999),
//     then for each entry of the loop list a break (99999, 99999, 99999,
//     999) or the point (x, y, Z+o, L); an entry whose x and y both differ
//     by less than 0.01 from those of the record written before it is left
//     out (so breaks never follow each other);
//   - in debug mode each segment between two consecutive points written
//     (no break between them) goes to the .cur file as the line
//     "(3I4,F10.2,' *')" of 2, 1, 1, 0.0 and its two ends (x, y, Z moved by
//     frame slot 1) as two list-directed lines.
//
// A file that cannot be created or written stops the run with "<name>:
// cannot be written" (name without directory); the file being written is
// removed first, and so is level.tmp, so that no roughing program takes a
// cut level list for the levels.
#pragma once

#include <string>

#include "programs/flatlevel/loops.h"

namespace kvl::flatlevel {

inline constexpr const char* kLevelList = "$TMP/level.tmp";
inline constexpr float kSuppress = 0.01f;
inline constexpr int kLimitBreak = 999;

class LevelFiles {
 public:
  LevelFiles() = default;
  ~LevelFiles();
  LevelFiles(const LevelFiles&) = delete;
  LevelFiles& operator=(const LevelFiles&) = delete;

  // Creates level.tmp anew and, in debug mode, the tool's .cur file.
  void create(int tool, bool debug);
  // Writes level L: its line, its level file and its debug curves.
  void write_level(int level, float z, float offset, const LoopList& loops);
  int written() const { return written_; }
  // No level was written: level.tmp and the debug file go.
  void remove();
  // Closes both files.
  void close();

 private:
  [[noreturn]] void fail(const std::string& file, int unit);
  void curve_segment(float x1, float y1, float x2, float y2, float z);

  int level_unit_ = -1;
  int curve_unit_ = -1;
  std::string curve_name_;
  int written_ = 0;
};

}  // namespace kvl::flatlevel
