/*
 * Stores call history records, with their contacts and phone numbers, in an SQLite file or in
 * memory. Opening checks or creates the schema and then prepares the statements that the later
 * calls reuse under one mutex. A write first calls prepareWritesLocked, then does its lookups,
 * deletions, insertions and journal tag in one Transaction, so that they are stored together or
 * not at all. Methods ending in Locked expect the caller to hold the mutex. SQLite errors travel
 * as HistoryStoreError with a fault kind, and the public methods that report them add the file
 * name and refine the fault.
 */
#include "client/services/historystore.h"

#include <sqlite3.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "client/services/storagefaults.h"

namespace client {
namespace {

// Whether this process may write the file or folder.
bool writable(const std::filesystem::path& path) {
#if defined(_WIN32)
    // Mode 2 asks for write permission, as W_OK does in the other branch.
    return ::_waccess(path.c_str(), 2) == 0;
#else
    return ::access(path.c_str(), W_OK) == 0;
#endif
}

// "OCH1" in the database header marks a file as ours; user_version is the schema version.
// Version 1 handed out MAX(id)+1, so a deleted newest record's id came back; version 2 keeps the
// highest id ever used (AUTOINCREMENT) and what the pending journals have stored.
constexpr std::int32_t kApplicationId = 0x4F434831;
// Raising this makes older files go through migrateLocked before their next write, and makes
// checkSchema refuse files with a higher number.
constexpr int kSchemaVersion = 2;

// Kept apart from the other tables because migrateLocked runs this same text under a temporary
// table name. It relies on the first "records" in the text being the table name.
constexpr const char* kRecordsTable = R"sql(
CREATE TABLE records (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    entry_kind INTEGER NOT NULL,
    call_type INTEGER NOT NULL,
    start_time INTEGER NOT NULL,
    end_time INTEGER NOT NULL,
    duration INTEGER NOT NULL,
    conference INTEGER NOT NULL,
    remote_number BLOB NOT NULL,
    for_party BLOB NOT NULL,
    protocol_type INTEGER NOT NULL,
    line_id INTEGER NOT NULL,
    number_type INTEGER NOT NULL,
    is_read INTEGER NOT NULL,
    hidden INTEGER NOT NULL,
    has_contacts INTEGER NOT NULL
);
)sql";

// Rows are tied to their record by record_id and to their place in the list by position. No
// foreign key is declared, so deleting a record does not remove them by itself: deleteLocked has
// to.
constexpr const char* kOtherTables = R"sql(
CREATE TABLE contacts (
    record_id INTEGER NOT NULL,
    position INTEGER NOT NULL,
    present INTEGER NOT NULL,
    display_name BLOB NOT NULL,
    uri BLOB NOT NULL,
    email BLOB NOT NULL,
    preferred_number BLOB NOT NULL,
    presence_address BLOB NOT NULL,
    has_presence INTEGER NOT NULL,
    presence_state INTEGER NOT NULL,
    presence_flags INTEGER NOT NULL,
    out_of_office BLOB NOT NULL,
    PRIMARY KEY (record_id, position)
) WITHOUT ROWID;
CREATE TABLE phone_numbers (
    record_id INTEGER NOT NULL,
    contact_position INTEGER NOT NULL,
    position INTEGER NOT NULL,
    type INTEGER NOT NULL,
    number BLOB NOT NULL,
    PRIMARY KEY (record_id, contact_position, position)
) WITHOUT ROWID;
)sql";

// One row per journal, holding the highest sequence whose write is in the database. The primary
// key on the name is what the upsert in tagLocked relies on.
constexpr const char* kJournalsTable = R"sql(
CREATE TABLE stored_journal_writes (
    journal TEXT PRIMARY KEY,
    sequence INTEGER NOT NULL
);
)sql";

// The order is shared by the binds in insertLocked and the column numbers in load(). A new column
// has to be added in all three places, and to the placeholders in prepare().
constexpr const char* kRecordColumns =
    "id, entry_kind, call_type, start_time, end_time, duration, conference, remote_number, for_party, "
    "protocol_type, line_id, number_type, is_read, hidden, has_contacts";
// The same holds here: present is column 2, the texts are 3 to 7, and the presence details are 8
// to 11 when load() reads them.
constexpr const char* kContactColumns =
    "record_id, position, present, display_name, uri, email, preferred_number, presence_address, has_presence, "
    "presence_state, presence_flags, out_of_office";

// Leaves out position, which serves only for sorting, so type is column 2 and number is column 3
// in load().
constexpr const char* kPhoneSelect = "SELECT record_id, contact_position, type, number FROM phone_numbers";

// Presence details packed into one column.
enum PresenceFlag : std::int64_t { kInMeeting = 1, kInCalendarEvent = 2, kPresenting = 4, kOnCall = 8, kAlert = 16 };

std::string quoted(const std::string& path) { return "history database \"" + path + "\""; }

// What an SQLite result means for the user; `error` is the system's errno behind an I/O failure.
HistoryFault classify(int rc, int error) {
    // The low byte is the primary code and the rest gives details. SQLITE_IOERR_WRITE is 778, and
    // 778 & 0xFF is 10, SQLITE_IOERR, so extended codes need no cases of their own.
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return HistoryFault::Locked;
    case SQLITE_READONLY: return HistoryFault::ReadOnly;
    case SQLITE_FULL: return HistoryFault::DiskFull;
    case SQLITE_IOERR:
#if defined(EDQUOT)
        // A full disk, an exhausted quota or a file grown past its limit can surface as a plain
        // I/O failure; only the errno tells these from a failing device. Not every platform
        // defines EDQUOT.
        if (error == EDQUOT) return HistoryFault::DiskFull;
#endif
        return error == ENOSPC || error == EFBIG ? HistoryFault::DiskFull : HistoryFault::IoError;
    case SQLITE_CANTOPEN: return HistoryFault::CannotOpen;
    case SQLITE_PERM:
    case SQLITE_AUTH: return HistoryFault::ReadOnly;
    default: return HistoryFault::Other;
    }
}

HistoryStoreError sqliteError(sqlite3* db, int rc) {
    // Has to run right after the failing call, because both the message and the errno belong to
    // the connection and a later call on it, such as a rollback, may replace them. The errno kept
    // by storagefaults is used only when SQLite has none.
    int error = sqlite3_system_errno(db);
    if (error == 0) error = storagefaults::lastSystemError();
    return HistoryStoreError(sqlite3_errmsg(db), classify(rc, error));
}

}  // namespace

// The switch has no default, so a compiler can warn when a new fault has no text. Other leaves the
// switch and gets the general sentence at the end.
const char* faultText(HistoryFault fault) {
    switch (fault) {
    case HistoryFault::Locked: return "database is locked";
    case HistoryFault::ReadOnly: return "database is read-only";
    case HistoryFault::FolderReadOnly: return "database folder is read-only";
    case HistoryFault::DiskFull: return "disk is full";
    case HistoryFault::IoError: return "disk I/O error";
    case HistoryFault::CannotOpen: return "database cannot be opened";
    case HistoryFault::Refused: return "database is not a call history of ours";
    case HistoryFault::Other: break;
    }
    return "database refused the write";
}

// A prepared statement; reset and cleared before every use. Texts are bound as blobs so that invalid
// UTF-8 and embedded NULs survive unchanged.
class HistoryStore::Statement {
public:
    // The length passed includes the terminating NUL, which spares SQLite a copy of the text. When
    // preparing fails no statement exists to finalize, and the error keeps its fault kind, which
    // checkSchema uses to tell a lock from damage.
    Statement(sqlite3* db, const std::string& sql) : m_db(db) {
        int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &m_stmt, nullptr);
        if (rc != SQLITE_OK) {
            auto e = sqliteError(db, rc);
            throw HistoryStoreError(std::string("cannot prepare a statement: ") + e.what(), e.fault());
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Begins every use: a statement that has been stepped cannot take new values until it is
    // reset, and clearing drops those of the previous use. The binds that follow fill the
    // placeholders from left to right.
    Statement& start() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_next = 1;
        return *this;
    }
    Statement& bind(std::int64_t value) {
        check(sqlite3_bind_int64(m_stmt, m_next++, value));
        return *this;
    }
    Statement& bindNull() {
        check(sqlite3_bind_null(m_stmt, m_next++));
        return *this;
    }
    // A JSON array of ids, for "IN (SELECT value FROM json_each(?))".
    Statement& bindIds(const std::vector<std::int32_t>& ids) {
        // Passing the list as one text value lets a single prepared statement serve any number of
        // ids: 3 and 7 become "[3,7]". An empty list becomes "[]", which matches no row.
        std::string json = "[";
        for (auto id : ids) {
            if (json.size() > 1) json += ',';
            json += std::to_string(id);
        }
        json += "]";
        check(sqlite3_bind_text64(m_stmt, m_next++, json.data(), json.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
        return *this;
    }
    Statement& bind(const std::string& text) {
        // A zero-length blob needs a non-null pointer, or it would be stored as NULL.
        static const char kEmpty = 0;
        check(sqlite3_bind_blob64(m_stmt, m_next++, text.empty() ? &kEmpty : text.data(), text.size(),
                                  SQLITE_TRANSIENT));
        return *this;
    }
    // For values that are compared as text. SQLite does not treat a blob as equal to a text with
    // the same bytes, so a journal name bound with bind() would not find a name stored through
    // this method.
    Statement& bindText(const std::string& text) {
        check(sqlite3_bind_text64(m_stmt, m_next++, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
        return *this;
    }
    // True while there is a row.
    bool step() {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // The statement is left reset, so it holds no read transaction open.
        auto e = sqliteError(m_db, rc);
        sqlite3_reset(m_stmt);
        throw e;
    }
    void run() {
        // Steps to the end, so a statement that returns rows is finished too, and the reset then
        // ends its hold on the database.
        while (step()) {
        }
        sqlite3_reset(m_stmt);
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string text(int column) const {
        // The size is asked for after the pointer, since fetching a column may convert it. SQLite
        // gives a null pointer for a zero-length blob, which becomes an empty string; otherwise
        // the size keeps embedded NULs.
        const void* data = sqlite3_column_blob(m_stmt, column);
        int size = sqlite3_column_bytes(m_stmt, column);
        return data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                : std::string();
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw sqliteError(m_db, rc);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    // The placeholder the next bind fills. SQLite counts them from 1.
    int m_next = 1;
};

// One write transaction; rolled back unless committed.
class HistoryStore::Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so a competing writer is met here, where the
    // busy timeout applies, and not halfway through after rows have been read. If it fails, the
    // constructor throws and there is nothing to roll back.
    explicit Transaction(sqlite3* db) : m_db(db) { exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        // After some errors, such as a full disk, SQLite has already rolled back by itself and is
        // in autocommit mode again; a second ROLLBACK would only fail.
        if (!m_done && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        // m_done is set only after this succeeds, so a failed COMMIT throws and leaves the
        // destructor to roll back.
        exec("COMMIT");
        m_done = true;
    }

private:
    void exec(const char* sql) {
        int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) throw sqliteError(m_db, rc);
    }
    sqlite3* m_db;
    bool m_done = false;
};

// The tables must exist before prepare(), as SQLite resolves their names when it compiles a
// statement. A constructor that throws gets no destructor call, so close() is called here.
// m_opened is set last, which keeps close() from changing the journal mode of a file whose opening
// failed.
HistoryStore::HistoryStore(const std::string& path, Access access, int busyTimeoutMs)
    : m_path(path), m_access(access), m_busyTimeoutMs(std::max(0, busyTimeoutMs)) {
    try {
        if (path == kInMemory)
            openMemory();
        else
            openFile();
        prepare();
        m_opened = true;
    } catch (...) {
        close();
        throw;
    }
}

HistoryStore::~HistoryStore() { close(); }

void HistoryStore::close() {
    // Statements go first: sqlite3_close refuses with SQLITE_BUSY, and keeps the connection, while
    // one of them is not finalized.
    for (auto* statement : {&m_insertRecord, &m_insertContact, &m_insertPhone, &m_deleteRecord, &m_deleteContacts,
                            &m_deletePhones, &m_markRead, &m_maxId, &m_loadRecords, &m_loadContacts, &m_loadPhones})
        statement->reset();
    // Covers an opening that failed before there was a connection, and a second call.
    if (!m_db) return;
    // Back to a rollback journal at rest: the last connection checkpoints and removes the -wal and
    // -shm files. While another connection has the file open this fails, and the file stays in WAL.
    if (m_opened && m_wal) sqlite3_exec(m_db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
    m_db = nullptr;
}

// Always throws, so a function that returns a value may end in a call to it, as the catch blocks
// below do.
void HistoryStore::fail(const std::string& what, HistoryFault fault) const {
    std::string message = quoted(m_path) + ": " + what;
    throw HistoryStoreError(message, fault);
}

void HistoryStore::refuse(const std::string& what) const {
    fail(what + "; the file was left unchanged", HistoryFault::Refused);
}

// A read-only refusal is the folder's when the file itself may be written (SQLite cannot make its
// journal beside it).
HistoryFault HistoryStore::refine(HistoryFault fault) const {
    if (fault != HistoryFault::ReadOnly || m_path == kInMemory) return fault;
    namespace fs = std::filesystem;
    fs::path folder = fs::path(m_path).parent_path();
    // A bare file name has an empty parent path; its folder is the current one.
    if (folder.empty()) folder = ".";
    if (writable(fs::path(m_path)) && !writable(folder)) return HistoryFault::FolderReadOnly;
    return fault;
}

// Called from the catch blocks of the write methods. By then the Transaction has been destroyed
// and rolled back, so a message such as "nothing was stored" holds, while the text in `e` was
// taken before the rollback.
void HistoryStore::failWrite(const char* what, const HistoryStoreError& e) const {
    const HistoryFault fault = refine(e.fault());
    std::string detail = e.what();
    if (fault == HistoryFault::FolderReadOnly) detail += " (its folder cannot be written)";
    fail(std::string(what) + ": " + detail, fault);
}

void HistoryStore::openMemory() {
    // The store's own lock guards the connection.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(kInMemory, &m_db, flags, nullptr) != SQLITE_OK) fail("cannot be opened");
    // An in-memory database starts empty on every opening, so there is nothing to check or
    // migrate.
    createSchema();
}

void HistoryStore::openFile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool exists = fs::exists(m_path, ec);
    if (exists && !fs::is_regular_file(m_path, ec)) fail("is not a file", HistoryFault::Refused);
    // A zero-length file counts as new, since SQLite itself takes it for an empty database. When
    // the size cannot be read, file_size returns its largest value, so the file is treated as
    // existing and has to pass the header check.
    const bool fresh = !exists || fs::file_size(m_path, ec) == 0;
    if (fresh && m_access == Access::ReadOnly) fail("does not exist", HistoryFault::CannotOpen);

    if (!fresh) {
        // Look at the header ourselves before SQLite does anything with the file: a foreign file
        // must not even have a stale journal rolled back into it.
        std::array<unsigned char, 100> header{};
        std::ifstream in(m_path, std::ios::binary);
        if (!in) fail("cannot be read", HistoryFault::CannotOpen);
        in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
        static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
        // A file shorter than the 100-byte header cannot be a database with content. Comparing
        // sizeof kMagic bytes includes the closing NUL, which is part of the format's signature.
        if (in.gcount() < static_cast<std::streamsize>(header.size()) ||
            !std::equal(kMagic, kMagic + sizeof kMagic, header.begin()))
            refuse("is not a SQLite database");
        // SQLite keeps application_id big-endian at offset 68, so the bytes 4F 43 48 31 ("OCH1")
        // give 0x4F434831 whatever the byte order of the machine.
        std::uint32_t appId = (std::uint32_t(header[68]) << 24) | (std::uint32_t(header[69]) << 16) |
                              (std::uint32_t(header[70]) << 8) | std::uint32_t(header[71]);
        if (appId != static_cast<std::uint32_t>(kApplicationId))
            refuse("belongs to another application, not the call history");
    }

    // The store's own lock guards the connection. A file that cannot be written is opened for
    // reading (SQLite falls back by itself); its writes fail until it is opened again.
    int rc = SQLITE_OK;
    if (m_access == Access::ReadOnly) {
        std::string uri = "file:";
        // The path becomes part of a URI, where '?' would begin the parameters, '#' the fragment
        // and '%' an escape. These, and bytes outside visible ASCII, are written as two hex
        // digits: a space, 0x20, becomes %20. Slashes and letters stay as they are.
        for (unsigned char c : m_path) {
            static const char kHex[] = "0123456789ABCDEF";
            if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7E)
                (uri += '%', uri += kHex[c >> 4]) += kHex[c & 15];
            else
                uri += static_cast<char>(c);
        }
        // immutable=1 tells SQLite that the file does not change while open, so it takes no locks
        // and creates no files beside it.
        uri += "?mode=ro&immutable=1";
        rc = sqlite3_open_v2(uri.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                             storagefaults::vfsName());
    } else {
        // CREATE is given only for a new file. If an existing one disappears after the header
        // check, opening fails instead of quietly starting an empty history.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (fresh ? SQLITE_OPEN_CREATE : 0);
        rc = sqlite3_open_v2(m_path.c_str(), &m_db, flags, storagefaults::vfsName());
    }
    if (rc != SQLITE_OK) {
        // SQLite hands out a connection even when opening fails, so that the message can be read;
        // it is null only when there was no memory for one. close() releases it when the
        // constructor catches the error.
        std::string what = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        HistoryFault fault = m_db ? refine(classify(rc, sqlite3_system_errno(m_db))) : HistoryFault::Other;
        fail("cannot be opened: " + what, fault == HistoryFault::Other ? HistoryFault::CannotOpen : fault);
    }
    // Set before the schema is read or created, so that this work already waits for another
    // process's lock.
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    if (fresh) {
        createSchema();
    } else {
        checkSchema();
    }
    if (m_access == Access::ReadOnly) return;
    // Made ready for writing now when the file allows it; else before each write until it does.
    std::lock_guard lock(m_mutex);
    try {
        // A failure here does not fail the opening: the records can still be read, in the old
        // schema too, as its record columns are the same. Each write method calls this again and
        // reports the error then.
        prepareWritesLocked();
    } catch (const HistoryStoreError&) {
    }
}

void HistoryStore::createSchema() {
    // The tables and both numbers are written in one transaction, so an interrupted creation
    // cannot leave a file that carries our id but lacks some tables.
    std::string sql = std::string("BEGIN IMMEDIATE;") + kRecordsTable + kOtherTables + kJournalsTable +
                      "PRAGMA application_id = " + std::to_string(kApplicationId) +
                      "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
    char* error = nullptr;
    int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string what = error ? error : "unknown error";
        sqlite3_free(error);
        // Worked out before the ROLLBACK below, which would replace the connection's error state.
        HistoryFault fault = refine(classify(rc, sqlite3_system_errno(m_db)));
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        fail("cannot be created: " + what, fault == HistoryFault::Other ? HistoryFault::CannotOpen : fault);
    }
    m_schemaVersion = kSchemaVersion;
}

// Reads only: a file that fails here is closed again exactly as it was.
void HistoryStore::checkSchema() {
    // A lock another process holds is no damage: the caller may try again.
    auto unreadable = [this](int rc) {
        std::string what = sqlite3_errmsg(m_db);
        // Takes the errno as 0, since only the kind of failure matters here. Locked and unreadable
        // files keep their own faults; anything else is refused as damaged.
        if (classify(rc, 0) == HistoryFault::Locked) fail("is locked by another process", HistoryFault::Locked);
        if (classify(rc, 0) == HistoryFault::IoError)
            fail("cannot be read (" + what + ")", HistoryFault::IoError);
        refuse("is damaged (" + what + ")");
    };
    // Returns the first column of the first row as text, or an empty string when there is no row
    // or the value is NULL. The statement is finalized before unreadable() throws, as it has no
    // owner that would do it.
    auto single = [&](const char* sql) -> std::string {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) unreadable(rc);
        std::string value;
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            value = text ? reinterpret_cast<const char*>(text) : "";
        } else if (rc != SQLITE_DONE) {
            sqlite3_finalize(stmt);
            unreadable(rc);
        }
        sqlite3_finalize(stmt);
        return value;
    };
    // The version decides which tables to expect, so it is read first. A file with our application
    // id but user_version 0 has no schema and is refused.
    int version = std::atoi(single("PRAGMA user_version").c_str());
    if (version > kSchemaVersion)
        refuse("was written by a newer version (schema " + std::to_string(version) + ")");
    if (version < 1) refuse("has no call-history schema");
    // Yields the single row "ok" for a sound file, else rows describing problems, of which the
    // first goes into the message. Line breaks are replaced to keep that message on one line.
    std::string check = single("PRAGMA quick_check");
    std::replace(check.begin(), check.end(), '\n', ' ');
    if (check != "ok") refuse("is damaged (" + check + ")");
    std::vector<const char*> tables = {"records", "contacts", "phone_numbers"};
    if (version >= 2) tables.push_back("stored_journal_writes");
    for (const char* table : tables) {
        std::string sql = std::string("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = '") +
                          table + "'";
        if (single(sql.c_str()) != "1")
            refuse(std::string("is damaged (table ") + table + " missing)");
    }
    // The columns are what this version reads and writes.
    try {
        // Compiling the statement is the test: SQLite resolves every column name then, and the
        // constructor throws if one is missing. The probes are not stepped, so no row is read.
        Statement probe(m_db, std::string("SELECT ") + kRecordColumns + " FROM records LIMIT 0");
        Statement probeContacts(m_db, std::string("SELECT ") + kContactColumns + " FROM contacts LIMIT 0");
        Statement probePhones(m_db,
                              "SELECT record_id, contact_position, position, type, number FROM phone_numbers LIMIT 0");
        if (version >= 2) Statement probeJournals(m_db, "SELECT journal, sequence FROM stored_journal_writes LIMIT 0");
    } catch (const HistoryStoreError& e) {
        if (e.fault() == HistoryFault::Locked) fail("is locked by another process", HistoryFault::Locked);
        refuse(std::string("is damaged (") + e.what() + ")");
    }
    m_schemaVersion = version;
}

// Called at the start of every write and once on opening. Each step is skipped once it has
// succeeded: when WAL mode is reached but the migration fails, the next call only migrates. Must
// run outside a transaction, since the journal mode cannot change within one and migrateLocked
// begins its own.
void HistoryStore::prepareWritesLocked() {
    storagefaults::clearLastSystemError();
    if (m_access == Access::ReadOnly) fail("was opened for reading only", HistoryFault::ReadOnly);
    // An in-memory database cannot use WAL, and createSchema has already given it the current
    // version.
    if (m_path == kInMemory) return;
    if (!m_wal) {
        // Readers never wait for the writer in WAL mode; NORMAL syncs at checkpoints only, which
        // keeps every committed write across a crash of the process (not of the machine).
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, "PRAGMA journal_mode = WAL", -1, &stmt, nullptr);
        std::string mode;
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            mode = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) throw sqliteError(m_db, rc);
        // Another connection in rollback mode keeps it so; writes go through the rollback journal.
        if (mode == "wal") {
            m_wal = true;
            sqlite3_exec(m_db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        }
    }
    if (m_schemaVersion < kSchemaVersion) migrateLocked();
}

// Version 1 to 2: the records table gets AUTOINCREMENT (SQLite cannot add it to a column, so the
// table is copied), and the table of stored journal writes is added. Nothing else changes.
void HistoryStore::migrateLocked() {
    Transaction transaction(m_db);
    std::string newTable = kRecordsTable;
    // Changes only the first match, the name after CREATE TABLE. Copying the rows with their ids
    // also sets the AUTOINCREMENT counter to the highest of them, and the rename carries that
    // counter along to "records".
    newTable.replace(newTable.find("records"), 7, "records_v2");
    for (const std::string& sql : {newTable,
                                   std::string("INSERT INTO records_v2 (") + kRecordColumns + ") SELECT " +
                                       kRecordColumns + " FROM records",
                                   std::string("DROP TABLE records"),
                                   std::string("ALTER TABLE records_v2 RENAME TO records"),
                                   std::string(kJournalsTable),
                                   "PRAGMA user_version = " + std::to_string(kSchemaVersion)}) {
        int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) throw sqliteError(m_db, rc);
    }
    // The version number is part of the transaction, so a failure leaves a complete version 1
    // file, and m_schemaVersion, changed only afterwards, still agrees with it.
    transaction.commit();
    m_schemaVersion = kSchemaVersion;
}

void HistoryStore::setBusyTimeout(int milliseconds) {
    std::lock_guard lock(m_mutex);
    // Applies to the open connection at once. With 0, as with a negative value, a locked database
    // is reported without waiting.
    if (m_db) sqlite3_busy_timeout(m_db, std::max(0, milliseconds));
}

// The long-lived statements are compiled once per connection. They stay usable when migrateLocked
// replaces the records table later, because SQLite compiles a statement anew after a schema
// change.
void HistoryStore::prepare() {
    m_insertRecord = std::make_unique<Statement>(
        m_db, std::string("INSERT INTO records (") + kRecordColumns +
                  ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    m_insertContact = std::make_unique<Statement>(
        m_db,
        std::string("INSERT INTO contacts (") + kContactColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    m_insertPhone = std::make_unique<Statement>(
        m_db, "INSERT INTO phone_numbers (record_id, contact_position, position, type, number) VALUES (?, ?, ?, ?, ?)");
    const std::string inIds = " IN (SELECT value FROM json_each(?))";
    m_deleteRecord = std::make_unique<Statement>(m_db, "DELETE FROM records WHERE id" + inIds);
    m_deleteContacts = std::make_unique<Statement>(m_db, "DELETE FROM contacts WHERE record_id" + inIds);
    m_deletePhones = std::make_unique<Statement>(m_db, "DELETE FROM phone_numbers WHERE record_id" + inIds);
    // Rows already read are left out by the WHERE, so RETURNING lists only the ids whose state
    // really changes.
    m_markRead = std::make_unique<Statement>(
        m_db, "UPDATE records SET is_read = 1 WHERE is_read = 0 AND id" + inIds + " RETURNING id");
    m_maxId = std::make_unique<Statement>(m_db, "SELECT COALESCE(MAX(id), 0) FROM records");
    m_loadRecords = std::make_unique<Statement>(
        m_db, std::string("SELECT ") + kRecordColumns + " FROM records WHERE id" + inIds + " ORDER BY id");
    m_loadContacts = std::make_unique<Statement>(m_db, std::string("SELECT ") + kContactColumns +
                                                           " FROM contacts WHERE record_id" + inIds +
                                                           " ORDER BY record_id, position");
    m_loadPhones = std::make_unique<Statement>(
        m_db, kPhoneSelect + (" WHERE record_id" + inIds) + " ORDER BY record_id, contact_position, position");
}

// Writes a record whose id is already set and not in the table, then its contacts and numbers
// under that id. Runs within the caller's transaction, which undoes the rows written so far if a
// later one fails.
void HistoryStore::insertLocked(HistoryRecord& r) {
    m_insertRecord->start()
        .bind(r.id)
        .bind(r.entryKind)
        .bind(r.callType)
        .bind(r.startTime)
        .bind(r.endTime)
        .bind(r.duration)
        .bind(r.conference ? 1 : 0)
        .bind(r.remoteNumber)
        .bind(r.forParty)
        .bind(r.protocolType)
        .bind(static_cast<std::int64_t>(r.lineId))
        .bind(static_cast<std::int64_t>(r.numberType))
        .bind(r.read ? 1 : 0)
        .bind(r.hidden ? 1 : 0)
        .bind(r.contacts ? 1 : 0)
        .run();
    // A missing list and an empty one are different: has_contacts is 0 for the first and 1 for the
    // second, and load() restores each as it was.
    if (!r.contacts) return;
    std::int64_t position = 0;
    for (const auto& contact : *r.contacts) {
        const std::int64_t at = position++;
        if (!contact) {
            // A null entry keeps a row with present = 0, so the list comes back with the same
            // length and order. The columns are NOT NULL, so all are still bound: five empty
            // texts, three zeros and one more empty text.
            m_insertContact->start().bind(r.id).bind(at).bind(0);
            for (int i = 0; i < 5; ++i) m_insertContact->bind(std::string());
            m_insertContact->bind(0).bind(0).bind(0).bind(std::string()).run();
            continue;
        }
        const auto presence = contact->getPresence();
        std::int64_t flags = 0;
        if (presence) {
            if (presence->isInMeeting()) flags |= kInMeeting;
            if (presence->isInCalendarEvent()) flags |= kInCalendarEvent;
            if (presence->isPresenting()) flags |= kPresenting;
            if (presence->isOnCall()) flags |= kOnCall;
            if (presence->hasAlert()) flags |= kAlert;
        }
        m_insertContact->start()
            .bind(r.id)
            .bind(at)
            .bind(1)
            .bind(contact->getDisplayName())
            .bind(contact->getUri())
            .bind(contact->getEmailAddress())
            .bind(contact->getPreferredPhoneNumber())
            .bind(contact->getPresenceAddress())
            .bind(presence ? 1 : 0)
            .bind(presence ? presence->getState() : static_cast<std::int32_t>(VarnelUnified::PresenceState::Unknown))
            .bind(flags)
            .bind(presence ? presence->getOutOfOfficeText() : std::string())
            .run();
        std::int64_t phonePosition = 0;
        if (auto phones = contact->getPhoneNumbers())
            for (const auto& phone : *phones) {
                // Null numbers are dropped and use up no position: A, null, B are stored as A at 0
                // and B at 1.
                if (!phone) continue;
                m_insertPhone->start()
                    .bind(r.id)
                    .bind(at)
                    .bind(phonePosition++)
                    .bind(static_cast<std::int64_t>(phone->getType()))
                    .bind(phone->getNumber())
                    .run();
            }
    }
}

// Removes the rows that belong to a record as well as the record itself; left behind, they would
// collide with the primary keys when the same id is inserted again. Ids without a record do no
// harm.
void HistoryStore::deleteLocked(const std::vector<std::int32_t>& ids) {
    if (ids.empty()) return;
    m_deletePhones->start().bindIds(ids).run();
    m_deleteContacts->start().bindIds(ids).run();
    m_deleteRecord->start().bindIds(ids).run();
}

std::map<std::int32_t, std::shared_ptr<HistoryRecord>> HistoryStore::findLocked(
    const std::vector<std::int32_t>& ids) const {
    std::map<std::int32_t, std::shared_ptr<HistoryRecord>> found;
    if (ids.empty()) return found;
    // Three different statements are started, so the order in which the arguments are evaluated
    // does not matter. The records are new objects built from the rows, not those the callers once
    // stored.
    for (auto& r : load(m_loadRecords->start().bindIds(ids), m_loadContacts->start().bindIds(ids),
                        m_loadPhones->start().bindIds(ids)))
        found.emplace(r->id, std::move(r));
    return found;
}

// Expects three started statements with the columns in the order above, and contacts and phones
// sorted by position, because rows are appended as they come. It reads records first, then
// contacts, then numbers, as each pass attaches its rows to objects made by the one before.
std::vector<std::shared_ptr<HistoryRecord>> HistoryStore::load(Statement& records, Statement& contacts,
                                                                Statement& phones) {
    std::vector<std::shared_ptr<HistoryRecord>> out;
    std::map<std::int64_t, HistoryRecord*> byId;
    while (records.step()) {
        auto r = std::make_shared<HistoryRecord>();
        r->id = static_cast<std::int32_t>(records.integer(0));
        r->entryKind = static_cast<std::int32_t>(records.integer(1));
        r->callType = static_cast<std::int32_t>(records.integer(2));
        r->startTime = records.integer(3);
        r->endTime = records.integer(4);
        r->duration = records.integer(5);
        r->conference = records.integer(6) != 0;
        r->remoteNumber = records.text(7);
        r->forParty = records.text(8);
        r->protocolType = static_cast<std::int32_t>(records.integer(9));
        r->lineId = static_cast<std::uint32_t>(records.integer(10));
        r->numberType = static_cast<VarnelUnified::PhoneNumberType>(records.integer(11));
        r->read = records.integer(12) != 0;
        r->hidden = records.integer(13) != 0;
        if (records.integer(14) != 0)
            r->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
        // Plain pointers are enough: `out` owns the records, and when it grows only the shared
        // pointers move.
        byId[r->id] = r.get();
        out.push_back(std::move(r));
    }

    std::map<std::pair<std::int64_t, std::int64_t>, ContactData*> contactAt;
    while (contacts.step()) {
        auto it = byId.find(contacts.integer(0));
        // A row is skipped when its record was not read or is marked as having no contact list.
        if (it == byId.end() || !it->second->contacts) continue;
        auto& list = *it->second->contacts;
        if (contacts.integer(2) == 0) {
            // No entry is made in contactAt, so a number stored for this position would be
            // ignored.
            list.push_back(nullptr);
            continue;
        }
        auto c = std::make_shared<ContactData>();
        c->displayName = contacts.text(3);
        c->uri = contacts.text(4);
        c->email = contacts.text(5);
        c->preferredNumber = contacts.text(6);
        c->presenceAddress = contacts.text(7);
        if (contacts.integer(8) != 0) {
            auto p = std::make_shared<PresenceData>();
            p->state = static_cast<std::int32_t>(contacts.integer(9));
            const std::int64_t flags = contacts.integer(10);
            p->inMeeting = flags & kInMeeting;
            p->inCalendarEvent = flags & kInCalendarEvent;
            p->presenting = flags & kPresenting;
            p->onCall = flags & kOnCall;
            p->alert = flags & kAlert;
            p->outOfOfficeText = contacts.text(11);
            c->presence = std::move(p);
        }
        // Keyed by the stored position, which is what the phone rows refer to. The contact stays
        // alive through the list it is moved into next.
        contactAt[{contacts.integer(0), contacts.integer(1)}] = c.get();
        list.push_back(std::move(c));
    }

    while (phones.step()) {
        auto it = contactAt.find({phones.integer(0), phones.integer(1)});
        if (it == contactAt.end()) continue;
        it->second->phoneNumbers.push_back(std::make_shared<PhoneNumberData>(
            static_cast<VarnelUnified::PhoneNumberType>(phones.integer(2)), phones.text(3)));
    }
    return out;
}

std::int64_t HistoryStore::highestIdLocked() {
    // With records 1 to 5 stored and 5 deleted, MAX(id) is 4 but the sequence still says 5, so the
    // next record gets 6 and the old id does not come back.
    std::int64_t highest = 0;
    m_maxId->start();
    if (m_maxId->step()) highest = m_maxId->integer(0);
    // Runs the query to its end and resets it, so it does not stay open into the caller's commit.
    m_maxId->run();
    // The highest id ever handed out, also when that record is gone.
    if (m_schemaVersion >= 2) {
        Statement sequence(m_db, "SELECT seq FROM sqlite_sequence WHERE name = 'records'");
        // There is no row until the first insert into an AUTOINCREMENT table; MAX(id), or 0 for an
        // empty table, then stands.
        if (sequence.start().step()) highest = std::max(highest, sequence.integer(0));
    }
    return highest;
}

// Called inside the transaction of the write it describes, so the sequence is stored exactly when
// the records are. MAX keeps it from going back: with 7 stored, a tag of 5 leaves 7.
void HistoryStore::tagLocked(const std::optional<WriteTag>& tag) {
    if (!tag) return;
    Statement note(m_db,
                   "INSERT INTO stored_journal_writes (journal, sequence) VALUES (?, ?) "
                   "ON CONFLICT (journal) DO UPDATE SET sequence = MAX(sequence, excluded.sequence)");
    note.start().bindText(tag->journal).bind(static_cast<std::int64_t>(tag->sequence)).run();
}

// Stores the records, replacing those with the same id, and gives new ids to those with id 0,
// writing them into the caller's objects. Returns what was replaced, in batch order. Null records
// are skipped.
std::vector<std::shared_ptr<HistoryRecord>> HistoryStore::put(
    const std::vector<std::shared_ptr<HistoryRecord>>& records, const std::optional<WriteTag>& tag) {
    std::lock_guard lock(m_mutex);
    // Records that got their id from this call. If it fails they are set back to 0, so that a
    // retry treats them as new again.
    std::vector<HistoryRecord*> assigned;
    try {
        prepareWritesLocked();
        Transaction transaction(m_db);
        std::vector<std::int32_t> explicitIds;
        std::int64_t maxId = 0;
        // All given ids are looked at before any is handed out. With 40 as the highest id so far
        // and a record with id 50 anywhere in the batch, new records start at 51 and cannot
        // collide with it.
        for (const auto& record : records)
            if (record && record->id != 0) {
                explicitIds.push_back(record->id);
                maxId = std::max<std::int64_t>(maxId, record->id);
            }
        maxId = std::max(maxId, highestIdLocked());
        // Read before the deletion, since these old versions are what the caller gets back.
        // Deleting first also clears the way for the plain INSERT, which would fail on an existing
        // id.
        auto old = findLocked(explicitIds);
        deleteLocked(explicitIds);

        std::vector<std::shared_ptr<HistoryRecord>> replaced;
        std::map<std::int32_t, std::shared_ptr<HistoryRecord>> written;  // this batch, by id
        for (const auto& record : records) {
            if (!record) continue;
            if (record->id == 0) {
                // Ids are 32-bit in HistoryRecord while SQLite counts in 64 bits. The counter is
                // 64-bit here, so the limit is seen before it would overflow, and the whole batch
                // is rolled back.
                if (maxId >= INT32_MAX) throw HistoryStoreError("no free record id left");
                record->id = static_cast<std::int32_t>(++maxId);
                assigned.push_back(record.get());
            } else if (auto earlier = written.find(record->id); earlier != written.end()) {
                // The same id twice in one batch: the later record wins.
                replaced.push_back(earlier->second);
                // The earlier record of this batch is in the table already and has to go before
                // the insert. If A is stored and the batch holds B and then C under the same id, A
                // and B are returned and C stays.
                deleteLocked({record->id});
            } else if (auto it = old.find(record->id); it != old.end()) {
                replaced.push_back(it->second);
            }
            insertLocked(*record);
            written[record->id] = record;
        }
        tagLocked(tag);
        transaction.commit();
        return replaced;
    } catch (const HistoryStoreError& e) {
        for (auto* record : assigned) record->id = 0;
        failWrite("write failed, nothing was stored", e);
    }
}

// Overwrites only records that are still stored, so one deleted in the meantime does not come
// back. Unlike put(), it hands out no ids and returns the new records, not the old ones.
std::vector<std::shared_ptr<HistoryRecord>> HistoryStore::replaceExisting(
    const std::vector<std::shared_ptr<HistoryRecord>>& records, const std::optional<WriteTag>& tag) {
    std::lock_guard lock(m_mutex);
    try {
        prepareWritesLocked();
        Transaction transaction(m_db);
        std::vector<std::int32_t> ids;
        for (const auto& record : records)
            if (record && record->id != 0) ids.push_back(record->id);
        auto old = findLocked(ids);
        std::map<std::int32_t, std::shared_ptr<HistoryRecord>> latest;  // the later record of an id wins
        // Id 0 is not looked up above, so records without an id drop out here along with those no
        // longer stored.
        for (const auto& record : records)
            if (record && old.count(record->id)) latest[record->id] = record;
        std::vector<std::int32_t> replacedIds;
        for (const auto& [id, record] : latest) replacedIds.push_back(id);
        deleteLocked(replacedIds);
        for (const auto& [id, record] : latest) insertLocked(*record);
        tagLocked(tag);
        transaction.commit();
        std::vector<std::shared_ptr<HistoryRecord>> out;
        std::set<std::int32_t> reported;
        // Goes through the input again to return the records in its order. A record superseded by
        // a later one with the same id is left out, and `reported` keeps an object passed twice
        // from appearing twice.
        for (const auto& record : records)
            if (record && latest.count(record->id) && latest[record->id] == record && reported.insert(record->id).second)
                out.push_back(record);
        return out;
    } catch (const HistoryStoreError& e) {
        failWrite("update failed, nothing was changed", e);
    }
}

namespace {

// The ids once each, in their first order.
std::vector<std::int32_t> unique(const std::vector<std::int32_t>& ids) {
    std::vector<std::int32_t> out;
    std::set<std::int32_t> seen;
    for (auto id : ids)
        if (seen.insert(id).second) out.push_back(id);
    return out;
}

}  // namespace

std::vector<std::shared_ptr<HistoryRecord>> HistoryStore::remove(const std::vector<std::int32_t>& ids,
                                                                  const std::optional<WriteTag>& tag) {
    std::lock_guard lock(m_mutex);
    try {
        prepareWritesLocked();
        Transaction transaction(m_db);
        const auto list = unique(ids);
        // Read before the deletion, because the removed records are returned. Ids that are not
        // stored are passed over; the tag is noted even when nothing was deleted.
        auto old = findLocked(list);
        deleteLocked(list);
        tagLocked(tag);
        transaction.commit();
        std::vector<std::shared_ptr<HistoryRecord>> removed;
        for (auto id : list)
            if (auto it = old.find(id); it != old.end()) removed.push_back(it->second);
        return removed;
    } catch (const HistoryStoreError& e) {
        failWrite("delete failed, nothing was deleted", e);
    }
}

std::vector<std::shared_ptr<HistoryRecord>> HistoryStore::markRead(const std::vector<std::int32_t>& ids,
                                                                    const std::optional<WriteTag>& tag) {
    std::lock_guard lock(m_mutex);
    try {
        prepareWritesLocked();
        Transaction transaction(m_db);
        const auto list = unique(ids);
        std::set<std::int32_t> changed;
        // SQLite makes all the changes in the first step and then returns the ids row by row. They
        // are collected to the end before the records are read.
        m_markRead->start().bindIds(list);
        while (m_markRead->step()) changed.insert(static_cast<std::int32_t>(m_markRead->integer(0)));
        // Read after the update and within the same transaction, so the records returned already
        // show as read. Those that had been read before are absent from the result.
        auto now = findLocked(std::vector<std::int32_t>(changed.begin(), changed.end()));
        tagLocked(tag);
        transaction.commit();
        std::vector<std::shared_ptr<HistoryRecord>> out;
        for (auto id : list)
            if (auto it = now.find(id); it != now.end()) out.push_back(it->second);
        return out;
    } catch (const HistoryStoreError& e) {
        failWrite("update failed, nothing was changed", e);
    }
}

std::uint64_t HistoryStore::storedSequence(const std::string& journal) const {
    std::lock_guard lock(m_mutex);
    // A version 1 file has no such table, and asking for it would throw. 0 is also the answer for
    // a journal with no row.
    if (m_schemaVersion < 2) return 0;
    try {
        Statement query(m_db, "SELECT sequence FROM stored_journal_writes WHERE journal = ?");
        query.start().bindText(journal);
        std::uint64_t sequence = query.step() ? static_cast<std::uint64_t>(std::max<std::int64_t>(0, query.integer(0))) : 0;
        query.run();
        return sequence;
    } catch (const HistoryStoreError& e) {
        fail(std::string("read failed: ") + e.what(), refine(e.fault()));
    }
}

// Removes the row outside any explicit transaction, as a single statement that commits by itself.
// A failure is ignored; the row then stays, and storedSequence goes on reporting it.
void HistoryStore::forgetJournal(const std::string& journal) {
    std::lock_guard lock(m_mutex);
    if (m_schemaVersion < 2 || m_access == Access::ReadOnly) return;
    try {
        Statement forget(m_db, "DELETE FROM stored_journal_writes WHERE journal = ?");
        forget.start().bindText(journal).run();
    } catch (const HistoryStoreError&) {
    }
}

std::shared_ptr<HistoryRecord> HistoryStore::find(std::int32_t id) const {
    std::lock_guard lock(m_mutex);
    try {
        auto found = findLocked(std::vector<std::int32_t>{id});
        // Null means that no record has this id; a failed read throws instead.
        return found.empty() ? nullptr : found.begin()->second;
    } catch (const HistoryStoreError& e) {
        fail(std::string("read failed: ") + e.what(), refine(e.fault()));
    }
}

std::vector<std::shared_ptr<HistoryRecord>> HistoryStore::all() const {
    std::lock_guard lock(m_mutex);
    try {
        // These statements live only for this call. The ORDER BY clauses give the positions the
        // order load() needs and return the records by ascending id.
        Statement records(m_db, std::string("SELECT ") + kRecordColumns + " FROM records ORDER BY id");
        Statement contacts(m_db, std::string("SELECT ") + kContactColumns +
                                     " FROM contacts ORDER BY record_id, position");
        Statement phones(m_db, kPhoneSelect + std::string(" ORDER BY record_id, contact_position, position"));
        return load(records.start(), contacts.start(), phones.start());
    } catch (const HistoryStoreError& e) {
        fail(std::string("read failed: ") + e.what(), refine(e.fault()));
    }
}

std::size_t HistoryStore::size() const {
    std::lock_guard lock(m_mutex);
    try {
        Statement count(m_db, "SELECT count(*) FROM records");
        count.start();
        std::size_t n = count.step() ? static_cast<std::size_t>(count.integer(0)) : 0;
        // Finishes and resets the query, as in highestIdLocked.
        count.run();
        return n;
    } catch (const HistoryStoreError& e) {
        fail(std::string("read failed: ") + e.what(), refine(e.fault()));
    }
}

}  // namespace client
