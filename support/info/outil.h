// Tool information files: every tool of a job has a small information file
// outil<n>.inf in the zone directory (outil5.inf, outil5.1.inf for tool
// 10005, outil.inf for tool 0), guarded by its lock file outil<n>.lck
// (outil0.lck, outil10005.lck). Records follow the information-file design
// (support/inforec.h). Every call opens the file, takes the lock, works and
// closes again, unless the file is kept open (jouvre ... jclose). One tool
// file is open at a time. A file that was only read from does not stay
// behind. The lock's outcome is traced and the work goes on whatever it is.
// At the end of the process a kept-open file is closed and its lock
// released.
//
// Record types and keys:
//   101 PP  plunge point "003C 001I 004R ": type, X, Y, Zmax, Zmin
//   102 IP, 103 ER                texts
//   104 CO, 105 CS, 106 CR        two integers
//   107                           refused with -31 by jlit, jecrit, jdetruit
//   any other key                 the numbered text item of code (key mod 100);
//                                 item 41 is the tool's safety height
// By key, 101 gives and takes 20 bytes X, Y, Zmax, Zmin, type (the record
// stores the type first); 104 to 106 8 bytes.
//
// The status argument is also a record number, in and out: the record after
// which to look (gets), the record to rewrite, 0 to append or < 0 to reuse
// (puts), 0 for every record of the type or the record to delete (deletes);
// out the record number, else a negative status.
#pragma once

#include <string>

#include "platform/text.h"

namespace kvl::support {

// The tool file's name and its lock's name.
std::string jnom(int tool);
std::string jlock_name(int tool);

void jouvre(const int& tool, int& status);
void jclose(int& status);

void jgetpp(const int& tool, int& status, float& x, float& y, float& zmax, float& zmin, int& type);
void jputpp(const int& tool, int& status, const float& x, const float& y, const float& zmax,
            const float& zmin, const int& type);
void jgetip(const int& tool, int& status, char* buf, const int& size);
void jgeter(const int& tool, int& status, char* buf, const int& size);
void jgetipf(const int& tool, int& status, platform::FText buf);
void jgeterf(const int& tool, int& status, platform::FText buf);
void jputip(const int& tool, int& status, platform::CFText text);
void jputer(const int& tool, int& status, platform::CFText text);
void jputipc(const int& tool, int& status, const char* text);
void jputerc(const int& tool, int& status, const char* text);
void jgetco(const int& tool, int& status, int& a, int& b);
void jgetcs(const int& tool, int& status, int& a, int& b);
void jgetcr(const int& tool, int& status, int& a, int& b);
void jputco(const int& tool, int& status, const int& a, const int& b);
void jputcs(const int& tool, int& status, const int& a, const int& b);
void jputcr(const int& tool, int& status, const int& a, const int& b);
void jdelpp(const int& tool, int& status);
void jdelip(const int& tool, int& status);
void jdeler(const int& tool, int& status);
void jdelco(const int& tool, int& status);
void jdelcs(const int& tool, int& status);
void jdelcr(const int& tool, int& status);

// Get by key; returns the bytes given. Texts: their length, at most
// size - 1 characters copied and NUL-terminated.
int jlit(const int& tool, int& status, const int& key, char* buf, const int& size);
// jlit into a blank-padded buffer: blanks from the text's end, the whole
// buffer when status is not positive.
int jlitf(const int& tool, int& status, const int& key, platform::FText buf);
// Put by key; texts are stored with their whole length.
void jecrit(const int& tool, int& status, const int& key, platform::CFText data);
void jecritc(const int& tool, int& status, const int& key, const char* text);
// Delete by key; key -1 deletes the file.
void jdetruit(const int& tool, int& status, const int& key);
// Next live record of the key after status (-23 none).
void jsuivant(const int& tool, int& status, const int& key);
// Payload room of record status.
void jtaille(const int& tool, int& status, int& size);
// Reuse search: keys 0 and 100 any descriptor, 101 to 106 a typed record,
// every other key a numbered text. status becomes the record (0 none).
void jlibre(const int& tool, const int& key, int& size, int& status, const int& reserve);
// Marks every record after status deleted.
void jvide(const int& tool, int& status);

// Steps of the entries, on the tool file that is open (kept open by jouvre):
// -12 when none is.
// jcherche: the next live record of the type (1 to 7) after record status;
// its number, also stored in status, or 0 with status -23 at the end (or
// the status of a failed read).
int jcherche(const int& type, int& status);
// jentete: the status byte of record n and the type index of its code, the
// record read as one of the type (1 to 7): 0, -33 for a type outside 1..7,
// or the read's status.
int jentete(const int& type, const int& n, char& state, int& index);
// jtype: the type index of a two-character code, 0 when unknown (index 7
// for the digits of the last numbered key used).
int jtype(const char* code);

// In-memory mode: jmemload reads the file into memory (gets then read from
// it); jmemon keeps the file open and sends writes to memory as well;
// jmemoff writes the changes back and ends the mode; jmemfree ends it
// without writing back.
void jmemon(const int& tool, int& status);
void jmemload(const int& tool, int& status);
void jmemoff(int& status);
void jmemfree(int& status);
int jmemlit(int& status, const int& key, char* buf, const int& size);
int jmemlitf(int& status, const int& key, platform::FText buf);
void jmemdump();

}  // namespace kvl::support
