// The history service's records in SQLite: in memory (":memory:", the default) or in a file that
// keeps them across runs. Every write is one transaction; every value goes in as a bound parameter
// and comes back byte for byte (names and numbers come from the network). A file that is not one of
// ours, or one that is damaged, is refused with a HistoryStoreError and left untouched.
// A file is in WAL mode while it is open, so readers never wait for the writer, and is put back
// into rollback-journal mode when it is closed, so that it can still be read where no -wal and
// -shm files can be made (a read-only folder). Record ids are never handed out twice, also after
// the newest record was deleted.
// Thread-safe: one connection, guarded by the store's own lock. The history service uses it from
// its store thread only; tests and tools use it directly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/services/objects.h"

struct sqlite3;
struct sqlite3_stmt;

namespace client {

// Why the store could not do what it was asked.
enum class HistoryFault {
    Other,           // refused for a reason of its own (a trigger, no free id, ...)
    Locked,          // another connection holds the lock
    ReadOnly,        // the file cannot be written
    FolderReadOnly,  // the file's folder cannot be written (no journal can be made)
    DiskFull,
    IoError,
    CannotOpen,
    Refused,         // a file that is not a call history of ours, damaged, or newer: never opened
};

// "database is locked", "disk is full", ... for messages and the user.
const char* faultText(HistoryFault fault);

class HistoryStoreError : public std::runtime_error {
public:
    explicit HistoryStoreError(const std::string& what, HistoryFault fault = HistoryFault::Other)
        : std::runtime_error(what), m_fault(fault) {}
    HistoryFault fault() const { return m_fault; }

private:
    HistoryFault m_fault;
};

// Names a queued write in the transaction that stores it, so that a write kept in a pending
// journal is stored once, even when the process stops between storing it and forgetting it.
struct WriteTag {
    std::string journal;      // the journal's own id
    std::uint64_t sequence;   // the write's number in it
};

class HistoryStore {
public:
    static constexpr const char* kInMemory = ":memory:";
    static constexpr int kDefaultBusyTimeoutMs = 2000;

    enum class Access {
        ReadWrite,
        // Never writes, never locks and makes no files beside it: for looking at a file nobody
        // is writing (tools, the fuzzer). Writes throw.
        ReadOnly,
    };

    // Opens or creates the store. Throws HistoryStoreError with a message naming the file and what is
    // wrong with it; the file is then left as it was. A file that another process holds throws with
    // HistoryFault::Locked ("is locked by another process"); one that cannot be written is opened
    // for reading, and its writes throw until it can.
    explicit HistoryStore(const std::string& path = kInMemory, Access access = Access::ReadWrite,
                          int busyTimeoutMs = kDefaultBusyTimeoutMs);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::string& path() const { return m_path; }
    // How long a statement waits for another connection's lock before it gives up.
    void setBusyTimeout(int milliseconds);

    // Stores the records in one transaction. A record with id 0 gets the next free id, written into
    // it; a record with the id of a stored one replaces it. Returns the records replaced, in order.
    // Throws HistoryStoreError (and stores nothing) when any of them cannot be written.
    std::vector<std::shared_ptr<HistoryRecord>> put(const std::vector<std::shared_ptr<HistoryRecord>>& records,
                                                    const std::optional<WriteTag>& tag = std::nullopt);
    // Replaces only records that are stored (records with unknown ids or id 0 are skipped), in one
    // transaction. Returns the records written, in order.
    std::vector<std::shared_ptr<HistoryRecord>> replaceExisting(
        const std::vector<std::shared_ptr<HistoryRecord>>& records, const std::optional<WriteTag>& tag = std::nullopt);
    // Deletes in one transaction; returns the deleted records in the order of `ids` (unknown ids and
    // repeats are skipped).
    std::vector<std::shared_ptr<HistoryRecord>> remove(const std::vector<std::int32_t>& ids,
                                                       const std::optional<WriteTag>& tag = std::nullopt);
    // Sets the read flag in one transaction; returns the records whose flag changed, as they are now.
    std::vector<std::shared_ptr<HistoryRecord>> markRead(const std::vector<std::int32_t>& ids,
                                                         const std::optional<WriteTag>& tag = std::nullopt);

    // The highest sequence number stored with `journal`'s tag; 0 when none.
    std::uint64_t storedSequence(const std::string& journal) const;
    // Drops what is kept about a journal that is gone (best effort: a failure is not reported).
    void forgetJournal(const std::string& journal);

    std::shared_ptr<HistoryRecord> find(std::int32_t id) const;
    // Every record, in id order (the order in which they were stored). Fresh objects each call.
    std::vector<std::shared_ptr<HistoryRecord>> all() const;
    std::size_t size() const;

private:
    class Statement;
    class Transaction;

    void close();
    void openFile();
    void openMemory();
    void createSchema();
    void checkSchema();
    // What a write needs first: WAL mode and the current schema. Throws when the file refuses.
    void prepareWritesLocked();
    void migrateLocked();
    void prepare();
    void tagLocked(const std::optional<WriteTag>& tag);
    [[noreturn]] void fail(const std::string& what, HistoryFault fault = HistoryFault::Other) const;
    [[noreturn]] void refuse(const std::string& what) const;  // an existing file that is not opened
    [[noreturn]] void failWrite(const char* what, const HistoryStoreError& e) const;
    HistoryFault refine(HistoryFault fault) const;

    void insertLocked(HistoryRecord& record);
    void deleteLocked(const std::vector<std::int32_t>& ids);
    std::map<std::int32_t, std::shared_ptr<HistoryRecord>> findLocked(const std::vector<std::int32_t>& ids) const;
    std::int64_t highestIdLocked();
    // Builds records from the rows of three running queries (records, their contacts, their phone numbers).
    static std::vector<std::shared_ptr<HistoryRecord>> load(Statement& records, Statement& contacts,
                                                            Statement& phones);

    std::string m_path;
    Access m_access;
    int m_busyTimeoutMs;
    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    int m_schemaVersion = 0;
    bool m_wal = false;        // switched to WAL by us (and put back on close)
    bool m_opened = false;     // fully opened (a refused file is closed without touching it)
    std::unique_ptr<Statement> m_insertRecord, m_insertContact, m_insertPhone;
    std::unique_ptr<Statement> m_deleteRecord, m_deleteContacts, m_deletePhones;
    std::unique_ptr<Statement> m_markRead, m_maxId;
    std::unique_ptr<Statement> m_loadRecords, m_loadContacts, m_loadPhones;
};

}  // namespace client
