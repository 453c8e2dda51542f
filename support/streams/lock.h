// Lock files: advisory, time-limited locks between processes. A lock is held
// while a file of the lock's name exists; a process takes it by creating that
// file exclusively and writing its process id into it (decimal digits and one
// NUL byte). The caller chooses the name (zone.lck, outil<n>.lck, ...).
//
// A lock file whose modification time stays unchanged for 10 seconds while
// another process waits counts as abandoned: the waiter removes it and takes
// the lock. A holder therefore keeps the stamp that lock_take returned, asks
// lock_check before each use of the guarded file, and takes the lock again
// when it is gone. Callers go on with their work whatever lock_take reports.
//
// The owner is identified by its process id alone, and mutual exclusion rests
// on the file system's exclusive create: the job directory must be on a local
// file system, never shared between machines.
//
// Known limits of the protocol: abandonment is check-then-remove, so two
// waiters that see the same abandoned lock may both remove a fresh one and
// both hold the lock; and a holder that keeps a lock longer than 10 seconds
// while another process waits loses it.
//
// Program variants (platform/variant.h): contchain keeps empty lock files and
// no owner check (a process waits even for its own lock), retries for 10
// seconds per period while the file's time grows, and falls back to the bare
// file name in the current directory when the lock's directory does not
// exist; bandsweep writes the id without its NUL and reads any create failure
// back, and otherwise waits as contchain does. The other programs use the
// protocol described above. Release and check are the same for all.
//
// Names are NUL-terminated; only their first 256 characters are used. Stamps
// are file modification times in seconds since the epoch; 0 means none.
#pragma once

#include <cstdint>

namespace kvl::support {

// Wait and gone callbacks: (argument, lock name, seconds waited). A non-zero
// result asks the waiting operation to give up. After the wait the callback
// is called once more with minus the final status as its seconds.
using LockCallback = int (*)(int arg, const char* name, int seconds);

// Statuses of lock_take.
inline constexpr int kLockTaken = 0;
inline constexpr int kLockTakenAfterRemoval = 1;  // an abandoned lock was removed first
inline constexpr int kLockGivenUp = 2;            // the lock cannot be had
inline constexpr int kLockAborted = 3;            // the wait callback asked to stop

// Takes the lock, waiting (200 ms polls) while another process holds it.
// Returns the stamp: the lock file's modification time once taken; when the
// wait gave up or was aborted, the time last seen on the other holder's file
// (0 when none was seen). `status` receives one of the statuses above.
std::int64_t lock_take(const char* name, int& status);

// The two steps of lock_take in the protocol described above, offered on
// their own:
// lock_try_create creates the lock file with this process's id: 0 when this
// process now holds the lock (it created the file, or the file already
// holds this process's id), -1 when the file exists and holds another id
// (or cannot be read), -2 when it could not be created for another reason
// than its existence (a file created but whose id could not be written is
// removed again and gives -2).
int lock_try_create(const char* name);
// The lock file's modification time when the file exists, can be read and
// its text, read as a decimal number, is `id`; else 0. With the verbose
// flag each failure prints its diagnostic.
std::int64_t lock_verify(const char* name, std::uint32_t id);

// Removes the lock file when it holds this process's id or is empty (never
// another process's lock). When the file is not there and the name's
// directory is empty or missing, the bare file name in the current directory
// is removed instead (locks taken there by the older protocol). `result`: 1
// removed, 2 not removed.
void lock_release(const char* name, int& result);

// 1 when the lock file exists and its modification time is less than stamp +
// 6 seconds (the lock is still the one of that stamp), else 0; 0 for stamp 0.
// Looks at the bare file name as lock_release does.
int lock_check(const char* name, std::int64_t stamp);

// Statuses of lock_wait_gone.
inline constexpr int kGone = 0;
inline constexpr int kGoneRemoved = 1;      // removed after the time-out
inline constexpr int kGoneNotRemoved = 2;   // the time-out passed, the file stays
inline constexpr int kGoneAborted = 3;      // the gone callback asked to stop

// Waits until the file is gone; after `timeout_seconds` (negative: 10) it
// removes the file itself.
void lock_wait_gone(const char* name, int& status, int timeout_seconds);

// Callbacks (nullptr for none) and their arguments; they stay set until
// changed.
void lock_set_wait_callback(LockCallback callback, int arg);
void lock_set_gone_callback(LockCallback callback, int arg);
// Non-zero: print the lock protocol's diagnostics on the console.
void lock_set_verbose(int flag);

}  // namespace kvl::support
