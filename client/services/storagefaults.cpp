/*
 * Wraps SQLite's default VFS so that chosen writes, truncations and syncs fail on demand, while
 * other calls go straight to the system's own file. vfsName registers the wrapper on first use;
 * from then on SQLite enters through xOpen, which pairs a wrapped file with the system's, and the
 * file methods forward to that inner file. Writes get their verdict from writeOutcome, which reads
 * process-wide atomics set by failWrites and onWrite, so a switch also acts on files that are
 * already open. The system's error number is kept per thread, so ask for it on the thread that
 * wrote.
 */
#include "client/services/storagefaults.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace client::storagefaults {
namespace {

std::atomic<Fault> g_fault{Fault::None};
std::atomic<std::uint64_t> g_skip{0};
std::atomic<std::uint64_t> g_writes{0};
std::atomic<std::uint64_t> g_hookAt{0};  // 0: no hook
std::atomic<void (*)()> g_hook{nullptr};

// Per thread like errno, so one thread's failure cannot replace the number another is about to
// read. A successful call leaves it alone, so clear it before the operation whose error is wanted.
thread_local int t_lastError = 0;

// Set once in registerOnce. SQLite keeps pointers to the two tables below rather than copies, so
// they must live as long as the process.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs{};
sqlite3_io_methods g_methods{};

// Our file: the system's file object follows it in the same allocation.
struct File {
    // Must stay the first member: SQLite hands back a sqlite3_file pointer and own() casts it to
    // File, which works only while both share one address.
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* own(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// Counts the write and tells whether it fails, and how.
int writeOutcome() {
    // fetch_add returns the old count, so adding 1 numbers the writes from 1 with no duplicates
    // across threads. With 5 writes counted, onWrite(2, hook) sets g_hookAt to 7, and the second
    // write from then gets n = 7.
    const std::uint64_t n = g_writes.fetch_add(1) + 1;
    const std::uint64_t at = g_hookAt.load();
    if (at != 0 && n == at) {
        g_hookAt = 0;
        // Taking the hook out while calling it makes it run once. It runs before the fault is
        // looked at and before this write reaches the file.
        if (auto hook = g_hook.exchange(nullptr)) hook();
    }
    const Fault fault = g_fault.load();
    if (fault == Fault::None) return SQLITE_OK;
    std::uint64_t skip = g_skip.load();
    // A failed exchange reloads skip with the current count, so the loop retries until it takes
    // one or sees 0. With skip = 2, two writes pass and the third gets the fault.
    while (skip > 0)
        if (g_skip.compare_exchange_weak(skip, skip - 1)) return SQLITE_OK;
    return fault == Fault::DiskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
}

int xClose(sqlite3_file* f) {
    int rc = own(f)->real()->pMethods ? own(f)->real()->pMethods->xClose(own(f)->real()) : SQLITE_OK;
    return rc;
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return own(f)->real()->pMethods->xRead(own(f)->real(), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // An injected failure returns before the system's file is touched: nothing is written and
    // t_lastError keeps its value.
    if (int rc = writeOutcome(); rc != SQLITE_OK) return rc;
    // A successful call need not reset errno, so without this an older error could pass for this
    // write's.
    errno = 0;
    int rc = own(f)->real()->pMethods->xWrite(own(f)->real(), buffer, amount, offset);
    if (rc != SQLITE_OK) t_lastError = errno != 0 ? errno : ENOSPC;  // a short write: no room
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    // A simulated full disk does not stop a truncation or a sync. Both read the skip count without
    // using it up, so they begin to fail once writes have brought it to 0.
    if (g_fault.load() == Fault::IoError && g_skip.load() == 0) return SQLITE_IOERR_TRUNCATE;
    errno = 0;
    int rc = own(f)->real()->pMethods->xTruncate(own(f)->real(), size);
    if (rc != SQLITE_OK) t_lastError = errno;
    return rc;
}
int xSync(sqlite3_file* f, int flags) {
    if (g_fault.load() == Fault::IoError && g_skip.load() == 0) return SQLITE_IOERR_FSYNC;
    return own(f)->real()->pMethods->xSync(own(f)->real(), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return own(f)->real()->pMethods->xFileSize(own(f)->real(), size); }
int xLock(sqlite3_file* f, int lock) { return own(f)->real()->pMethods->xLock(own(f)->real(), lock); }
int xUnlock(sqlite3_file* f, int lock) { return own(f)->real()->pMethods->xUnlock(own(f)->real(), lock); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return own(f)->real()->pMethods->xCheckReservedLock(own(f)->real(), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return own(f)->real()->pMethods->xFileControl(own(f)->real(), op, arg);
}
int xSectorSize(sqlite3_file* f) { return own(f)->real()->pMethods->xSectorSize(own(f)->real()); }
int xDeviceCharacteristics(sqlite3_file* f) {
    return own(f)->real()->pMethods->xDeviceCharacteristics(own(f)->real());
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    errno = 0;
    int rc = own(f)->real()->pMethods->xShmMap(own(f)->real(), region, size, extend, out);
    // SQLITE_READONLY reports a mapping that can only be read, not a failed system call, so it
    // leaves the stored number alone.
    if (rc != SQLITE_OK && rc != SQLITE_READONLY) t_lastError = errno;
    return rc;
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return own(f)->real()->pMethods->xShmLock(own(f)->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { own(f)->real()->pMethods->xShmBarrier(own(f)->real()); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return own(f)->real()->pMethods->xShmUnmap(own(f)->real(), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return own(f)->real()->pMethods->xFetch(own(f)->real(), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return own(f)->real()->pMethods->xUnfetch(own(f)->real(), offset, p);
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = own(f);
    file->base.pMethods = nullptr;
    int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    // SQLite calls xClose even after a failed open when pMethods is set: only then set ours.
    if (file->real()->pMethods) file->base.pMethods = &g_methods;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void xDlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void xDlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int xRandomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int xSleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int xCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int xGetLastError(sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

void registerOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        g_real = sqlite3_vfs_find(nullptr);
        // Version 3 of the method table is the one with xFetch and xUnfetch; a lower number would
        // make SQLite ignore the last entries.
        g_methods = {3,         xClose,       xRead,       xWrite,        xTruncate,
                     xSync,     xFileSize,    xLock,       xUnlock,       xCheckReservedLock,
                     xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                     xShmBarrier, xShmUnmap,  xFetch,      xUnfetch};
        // Version 2 adds xCurrentTimeInt64. Version 3 would promise the system-call members, which
        // stay null here.
        g_vfs.iVersion = 2;
        // SQLite allocates this many bytes per file, so it must cover File and the system's object
        // behind it; File::real() points into that second part.
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = "ch-storage";
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        g_vfs.xDlOpen = xDlOpen;
        g_vfs.xDlError = xDlError;
        g_vfs.xDlSym = xDlSym;
        g_vfs.xDlClose = xDlClose;
        g_vfs.xRandomness = xRandomness;
        g_vfs.xSleep = xSleep;
        g_vfs.xCurrentTime = xCurrentTime;
        g_vfs.xGetLastError = xGetLastError;
        g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 0 keeps the system's VFS as the default, so only connections that name this one are
        // affected.
        sqlite3_vfs_register(&g_vfs, 0);
    });
}

}  // namespace

void failWrites(Fault fault, std::uint64_t skip) {
    // The skip count goes in first, so that when faults were off, a write that sees the new fault
    // also finds its count.
    g_skip = skip;
    g_fault = fault;
}

Fault current() { return g_fault.load(); }

void onWrite(std::uint64_t nth, void (*hook)()) {
    g_hook = hook;
    g_hookAt = hook && nth > 0 ? g_writes.load() + nth : 0;
}

std::uint64_t writeCount() { return g_writes.load(); }

int lastSystemError() { return t_lastError; }

void clearLastSystemError() { t_lastError = 0; }

const char* vfsName() {
    registerOnce();
    return g_vfs.zName;
}

}  // namespace client::storagefaults
