// The zone information file: the job-wide facts of the zone (the job's work
// directory) in zone.inf, guarded by the lock file zone.lck. Records follow
// the information-file design (support/inforec.h). Every call opens the file,
// takes the lock, works and closes the file again, releasing the lock,
// unless the file is held open (zouvre ... zferme). A get that finds no file
// leaves none behind. The lock's outcome is traced and the work goes on
// whatever it is. At the end of the process a held file is closed and its
// lock released (a memory copy not ended by zmemferme is not written back).
//
// Keys: 101 to 112 select the typed records below; 113 the numbered text
// record of the code last used; every other key the numbered text record of
// the two digits of (key mod 100). Key -1 means the whole file.
//
//   101 PJ  102 PG  103 CM  104 SU  108 GE   texts
//   105 CN  107 TB  111 DS  112 CH           integers
//   106 EC  the zone's unit scale factor     real
//   109 CB  110 RE                           integer pairs
//
// The record number argument n carries the result: the record number on
// success, a negative status on failure. F entries take blank-padded texts
// with their length; C entries NUL-terminated texts and a buffer size.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

namespace kvl::support {

// ---- zone directory ----

// Overrides the zone directory for this process (at most 128 characters;
// a longer text is refused with -42 and the override is unchanged).
int setzone(const char* directory);
// The zone directory: the override, else $KVLZONE, else ".".
std::string_view getzone();
// Clears the override and copies $KVLZONE (or ".") into the override buffer.
void resetzone();
// True while an override is set.
bool zoneforcee();

// The zone file's name and its lock's name as the next open builds them.
std::string zone_file_name();
std::string zone_lock_name();

// ---- holding the file open ----

void zouvre(int& status);
void zferme(int& status);

// ---- by key ----

// Get by key into buf (size bytes); returns the bytes given (the text's
// length, 4 or 8). Texts are NUL-terminated, cut to size - 1 characters.
int zlit(int& n, int key, char* buf, int size);
// zlit into a blank-padded buffer: blanks after the text, all blanks when
// n <= 0 afterwards. Returns the bytes given.
int zlitf(int& n, const int& key, platform::FText buf);
// Put by key: n > 0 rewrite, 0 append, < 0 reuse. Texts are stored with
// their whole length; numbers take 4 or 8 bytes.
void zecrit(int& n, const int& key, platform::CFText data);
void zecritc(int& n, int key, const char* text);
// Delete by key; key -1 deletes the file.
void zdetruit(int& n, const int& key);
// Next live record of the key after n (-23 none).
void zsuivant(int& n, const int& key);
// Payload room of record n into size.
void ztaille(int& n, int& size);
// Reuse search: keys 0 and 100 any descriptor, 101 to 113 a typed record,
// every other key a numbered text. n becomes the record found (0 none).
void zlibre(const int& key, int& room, int& n, const int& reserve);

// ---- in-memory mode ----

// Holds the file open and loads it; the calls above then work on the copy.
void zmemouvre(int& status);
// Writes a changed copy back (or removes a discarded file), frees it and
// ends holding.
void zmemferme(int& status);
// Prints the copy on standard output.
void zdump();

// ---- typed entries ----

int zgetpj(int& n, char* buf, int size);
void zgetpjf(int& n, platform::FText buf);
void zputpj(int& n, platform::CFText text);
void zputpjc(int& n, const char* text);
void zdelpj(int& n);
int zgetpg(int& n, char* buf, int size);
void zgetpgf(int& n, platform::FText buf);
void zputpg(int& n, platform::CFText text);
void zputpgc(int& n, const char* text);
void zdelpg(int& n);
int zgetcm(int& n, char* buf, int size);
void zgetcmf(int& n, platform::FText buf);
void zputcm(int& n, platform::CFText text);
void zputcmc(int& n, const char* text);
void zdelcm(int& n);
int zgetsu(int& n, char* buf, int size);
void zgetsuf(int& n, platform::FText buf);
void zputsu(int& n, platform::CFText text);
void zputsuc(int& n, const char* text);
void zdelsu(int& n);
int zgetge(int& n, char* buf, int size);
void zgetgef(int& n, platform::FText buf);
void zputge(int& n, platform::CFText text);
void zputgec(int& n, const char* text);
void zdelge(int& n);

void zgetcn(int& n, int& value);
void zputcn(int& n, const int& value);
void zdelcn(int& n);
void zgettb(int& n, int& value);
void zputtb(int& n, const int& value);
void zdeltb(int& n);
void zgetds(int& n, int& value);
void zputds(int& n, const int& value);
void zdelds(int& n);
void zgetch(int& n, int& value);
void zputch(int& n, const int& value);
void zdelch(int& n);

// The zone's unit scale factor.
void zgetec(int& n, float& value);
void zputec(int& n, const float& value);
void zdelec(int& n);

void zgetcb(int& n, int& a, int& b);
void zputcb(int& n, const int& a, const int& b);
void zdelcb(int& n);
void zgetre(int& n, int& a, int& b);
void zputre(int& n, const int& a, const int& b);
void zdelre(int& n);

}  // namespace kvl::support
