// Storage faults on demand: the history store opens its files through a thin SQLite VFS that
// passes everything to the system's own, except that tests and scripts can make writes fail the
// way a failing disk does (an I/O error, a full disk) from the Nth write on, or run a hook at the
// Nth write (a test that kills the process in the middle of a transaction). Off by default.
// Thread-safe; the switches are for the whole process.
#pragma once

#include <cstdint>

namespace client::storagefaults {

enum class Fault { None, IoError, DiskFull };

// Writes after the next `skip` ones fail with `fault` until it is set back to None.
void failWrites(Fault fault, std::uint64_t skip = 0);
Fault current();
// Calls `hook` (from whichever thread writes) just before the write numbered `nth` from now (1 is
// the next one). Null clears it.
void onWrite(std::uint64_t nth, void (*hook)());
// Writes that reached the VFS since the process started (failed ones included).
std::uint64_t writeCount();

// The system's error number behind the last failed write or resize of this thread (SQLite does not
// keep it for every I/O error); 0 when none failed since the last clear.
int lastSystemError();
void clearLastSystemError();

// The VFS's name, registered on first use (never as the default).
const char* vfsName();

}  // namespace client::storagefaults
