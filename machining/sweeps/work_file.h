// The work files of the sweep routines in $TMP: unformatted sequential
// files on a free unit, opened and created through the file-unit layer.
// Every failure that leaves no sound result ends the run through the
// run-time stop: its text on the console, a non-zero exit code, and the
// error marker of the run left behind (the ordered shutdown closes the
// units, keeping their files, so no input is lost).
#pragma once

#include <string_view>

namespace kvl::machining {

// An open work file: its unit and its short name for messages ("pk.tmp").
struct WorkFile {
  int unit = -1;
  std::string_view name;
};

// Opens $TMP/<name> for reading from its start; unit -1 when it does not
// exist.
WorkFile open_work_file(std::string_view name);
// Creates $TMP/<name> anew (an existing file is deleted first); stops with
// "<name>: cannot be created" when that fails.
WorkFile create_work_file(std::string_view name);

// Reads the first words of the next record: true for a record, false at the
// end of the file. Stops with "<name>: read error" on a short record or a
// broken framing.
template <typename... W>
bool read_work_record(const WorkFile& file, W&... words);
// Writes one record; stops with "<name>: write error" when it fails.
template <typename... W>
void write_work_record(const WorkFile& file, const W&... words);

// Closes the file, keeping it; stops with "<name>: write error" when
// pending records cannot be written.
void close_work_file(WorkFile& file);
// Closes the file and deletes it.
void delete_work_file(WorkFile& file);

// The run-time stop of these routines.
[[noreturn]] void sweep_stop(std::string_view text, int code = 1);

}  // namespace kvl::machining

#include "machining/sweeps/work_file_inl.h"
