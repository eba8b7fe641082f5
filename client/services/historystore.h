// The history service's records in SQLite: in memory (":memory:", the default) or in a file that
// keeps them across runs. Every write is one transaction; every value goes in as a bound parameter
// and comes back byte for byte (names and numbers come from the network). A file that is not one of
// ours, or one that is damaged, is refused with a HistoryStoreError and left untouched.
// Thread-safe: one connection, guarded by the store's own lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/services/objects.h"

struct sqlite3;
struct sqlite3_stmt;

namespace client {

class HistoryStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HistoryStore {
public:
    static constexpr const char* kInMemory = ":memory:";

    // Opens or creates the store. Throws HistoryStoreError with a message naming the file and what is
    // wrong with it; the file is then left as it was.
    explicit HistoryStore(const std::string& path = kInMemory);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const std::string& path() const { return m_path; }

    // Stores the records in one transaction. A record with id 0 gets the next free id, written into
    // it; a record with the id of a stored one replaces it. Returns the records replaced, in order.
    // Throws HistoryStoreError (and stores nothing) when any of them cannot be written.
    std::vector<std::shared_ptr<HistoryRecord>> put(const std::vector<std::shared_ptr<HistoryRecord>>& records);
    // Deletes in one transaction; returns the deleted records in the order of `ids` (unknown ids and
    // repeats are skipped).
    std::vector<std::shared_ptr<HistoryRecord>> remove(const std::vector<std::int32_t>& ids);
    // Sets the read flag in one transaction; returns the records whose flag changed, as they are now.
    std::vector<std::shared_ptr<HistoryRecord>> markRead(const std::vector<std::int32_t>& ids);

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
    void prepare();
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void refuse(const std::string& what) const;  // an existing file that is not opened

    void insertLocked(HistoryRecord& record);
    void deleteLocked(const std::vector<std::int32_t>& ids);
    std::map<std::int32_t, std::shared_ptr<HistoryRecord>> findLocked(const std::vector<std::int32_t>& ids) const;
    // Builds records from the rows of three running queries (records, their contacts, their phone numbers).
    static std::vector<std::shared_ptr<HistoryRecord>> load(Statement& records, Statement& contacts,
                                                            Statement& phones);

    std::string m_path;
    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::unique_ptr<Statement> m_insertRecord, m_insertContact, m_insertPhone;
    std::unique_ptr<Statement> m_deleteRecord, m_deleteContacts, m_deletePhones;
    std::unique_ptr<Statement> m_markRead, m_maxId;
    std::unique_ptr<Statement> m_loadRecords, m_loadContacts, m_loadPhones;
};

}  // namespace client
