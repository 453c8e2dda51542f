// Environment variables and environment files. A variable's value comes from
// the process environment, then from section `var` of the environment
// database, which is loaded from the chain of environ.cfg files the first time
// a value is missing; directory lists (?NAME) come from NAMEPATH, then from
// section `path`. TMP is the per-job temporary directory, computed from the
// job's work-zone number and created on first use.
//
// Returned texts point into storage of this module or of the database: copy
// them before the next call here or the next change of the database.
#pragma once

#include <cstddef>

#include "support/environment/messages.h"

namespace kvl::support {

// The value of a variable, or nullptr.
const char* getvar(const char* name);
// The directory list of a name (NAMEPATH, then section `path`), or nullptr.
const char* getpath(const char* name);

// Builds the environment database (first use of getvar/getpath does it).
void load_environment();

// Where a value returned by getvar/getpath came from; 0, or -1 with an empty
// text when the value is not one this module handed out.
int getvar_origin(char* out, std::size_t size, const char* name, const char* value);
int getpath_origin(char* out, std::size_t size, const char* name, const char* value);

// Loads `file` from each directory of the list into the file-name database.
int load_file_names(const char* file, const char* dirs);
// Loads dir + "\" + file into the extra database.
int load_extra(const char* file, const char* dir);

const char* getfilename(const char* section, const char* key);
const char* getextra(const char* section, const char* key);
const char* getextra_entry(const char* section, int position);

// Free a database and empty its slot; 0.
int free_environment();
int free_file_names();
int free_extra();

// The environment database (nullptr while not loaded); for modules that
// query other sections of it.
MessageDb* environment_database();

}  // namespace kvl::support
