// A second process that holds a lock on an SQLite file, for the history store's tests:
//   historylock FILE shared|immediate|exclusive|exclusive-mode
// takes the lock, prints "locked" (or "failed: ..."), and holds it until a line arrives on its
// standard input (or it closes), then lets go and exits.
//   shared          a read transaction
//   immediate       BEGIN IMMEDIATE: the write lock
//   exclusive       BEGIN EXCLUSIVE (in WAL mode the same as the write lock)
//   exclusive-mode  locking_mode EXCLUSIVE and a write: nobody else may even read
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

bool exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::printf("failed: %s: %s\n", sql, error ? error : "?");
    std::fflush(stdout);
    sqlite3_free(error);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: historylock FILE shared|immediate|exclusive|exclusive-mode\n");
        return 2;
    }
    const std::string mode = argv[2];
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("failed: open: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    bool ok = false;
    if (mode == "shared")
        ok = exec(db, "BEGIN") && exec(db, "SELECT count(*) FROM sqlite_schema");
    else if (mode == "immediate")
        ok = exec(db, "BEGIN IMMEDIATE");
    else if (mode == "exclusive")
        ok = exec(db, "BEGIN EXCLUSIVE");
    else if (mode == "exclusive-mode")
        ok = exec(db, "PRAGMA locking_mode = EXCLUSIVE") && exec(db, "BEGIN EXCLUSIVE") &&
             exec(db, "SELECT count(*) FROM sqlite_schema");
    if (!ok) return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    exec(db, "ROLLBACK");
    sqlite3_close(db);
    return 0;
}
