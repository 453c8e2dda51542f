// Message and parameter databases: named sections of "key = value" entries
// loaded from a text file, overlaid by further files, changed by the program
// and written back. Every change adds a version in front of the older ones;
// a '+' in an overlaid value stands for the value it replaced.
//
// File format: one entry per line; '#' starts a comment ("##" is a literal
// '#'); "[name]" starts a section; "/if VAR", "/if VAR == text",
// "/if VAR != text", "/else" and "/endif" select lines on variables.
#pragma once

#include <cstddef>

namespace kvl::support {

struct MessageDb;

// Loads a file into the database (a new one when db is nullptr; otherwise the
// file is an overlay). A missing file gives db back unchanged. Syntax errors
// are fatal; on failure the database is released and nullptr returned.
MessageDb* load_messages(MessageDb* db, const char* path);
// A new empty database, or nullptr when memory is short.
MessageDb* messages_new();
int free_messages(MessageDb* db);

// Index of the first section with exactly that name, or -1.
int section_index(const MessageDb* db, const char* name);
// The section's name, or nullptr when out of range.
const char* section_name(const MessageDb* db, int index);
// Newest text of an entry ("" when hidden), or nullptr when out of range.
const char* section_entry(const MessageDb* db, int section, int entry);
// The value of a key, or nullptr. A value with '+' references is built in a
// shared 256-byte buffer that the next such lookup overwrites.
const char* message_get(MessageDb* db, int section, const char* key);
// "set by program" or "from '<path>' line <n>" for a text given by
// message_get or section_entry; 0, or -1 and "" when it is not found.
int message_origin(char* out, std::size_t size, const MessageDb* db, const char* text);

// A new version of the key of "key = value" (or a new entry); 0 or -1.
int set_parameter(MessageDb* db, int section, const char* text);
// A new version of entry `index`, or an appended one ("undefined message"
// fills a gap); 0 or -1.
int set_entry_at(MessageDb* db, int section, int index, const char* text);
// Hides every version of the key's entry: 0, -2 no such key, -1 no section.
int hide_message(MessageDb* db, int section, const char* text);
// Index of a new section, or -1.
int add_section(MessageDb* db, const char* name);

// Whether new versions are written by store_messages; returns the old flag.
int set_store_flag(int flag);

// Writes the versions that came from `path` (and storable program ones) to
// `path`, through a temporary file renamed over it; 0 or -1 (the original
// file is then untouched).
int store_messages(MessageDb* db, const char* path);
// The same with every section and every entry's newest version.
int store_all_messages(MessageDb* db, const char* path);

// "\n" (backslash, n) becomes a line feed in every entry's newest text.
void unescape_messages(MessageDb* db);

// Where "/if" conditions take variable values (default: getvar).
using ConditionLookup = const char* (*)(const char* name);
ConditionLookup set_condition_lookup(ConditionLookup lookup);

}  // namespace kvl::support
