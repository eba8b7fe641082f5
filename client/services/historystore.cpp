#include "client/services/historystore.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

namespace client {
namespace {

// "OCH1" in the database header marks a file as ours; user_version is the schema version.
constexpr std::int32_t kApplicationId = 0x4F434831;
constexpr int kSchemaVersion = 1;

constexpr const char* kSchema = R"sql(
CREATE TABLE records (
    id INTEGER PRIMARY KEY,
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

constexpr const char* kRecordColumns =
    "id, entry_kind, call_type, start_time, end_time, duration, conference, remote_number, for_party, "
    "protocol_type, line_id, number_type, is_read, hidden, has_contacts";
constexpr const char* kContactColumns =
    "record_id, position, present, display_name, uri, email, preferred_number, presence_address, has_presence, "
    "presence_state, presence_flags, out_of_office";

constexpr const char* kPhoneSelect = "SELECT record_id, contact_position, type, number FROM phone_numbers";

// Presence details packed into one column.
enum PresenceFlag : std::int64_t { kInMeeting = 1, kInCalendarEvent = 2, kPresenting = 4, kOnCall = 8, kAlert = 16 };

std::string quoted(const std::string& path) { return "history database \"" + path + "\""; }

}  // namespace

// A prepared statement; reset and cleared before every use. Texts are bound as blobs so that invalid
// UTF-8 and embedded NULs survive unchanged.
class HistoryStore::Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &m_stmt, nullptr) != SQLITE_OK)
            throw HistoryStoreError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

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
    // A JSON array of ids, for "IN (SELECT value FROM json_each(?))".
    Statement& bindIds(const std::vector<std::int32_t>& ids) {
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
    // True while there is a row.
    bool step() {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw HistoryStoreError(sqlite3_errmsg(m_db));
    }
    void run() {
        while (step()) {
        }
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string text(int column) const {
        const void* data = sqlite3_column_blob(m_stmt, column);
        int size = sqlite3_column_bytes(m_stmt, column);
        return data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                : std::string();
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw HistoryStoreError(sqlite3_errmsg(m_db));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_next = 1;
};

// One write transaction; rolled back unless committed.
class HistoryStore::Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db) { exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!m_done) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        exec("COMMIT");
        m_done = true;
    }

private:
    void exec(const char* sql) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw HistoryStoreError(sqlite3_errmsg(m_db));
    }
    sqlite3* m_db;
    bool m_done = false;
};

HistoryStore::HistoryStore(const std::string& path) : m_path(path) {
    try {
        if (path == kInMemory)
            openMemory();
        else
            openFile();
        prepare();
    } catch (...) {
        close();
        throw;
    }
}

HistoryStore::~HistoryStore() { close(); }

void HistoryStore::close() {
    for (auto* statement : {&m_insertRecord, &m_insertContact, &m_insertPhone, &m_deleteRecord, &m_deleteContacts,
                            &m_deletePhones, &m_markRead, &m_maxId, &m_loadRecords, &m_loadContacts, &m_loadPhones})
        statement->reset();
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
}

void HistoryStore::fail(const std::string& what) const {
    std::string message = quoted(m_path) + ": " + what;
    throw HistoryStoreError(message);
}

void HistoryStore::refuse(const std::string& what) const { fail(what + "; the file was left unchanged"); }

void HistoryStore::openMemory() {
    // The store's own lock guards the connection.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(kInMemory, &m_db, flags, nullptr) != SQLITE_OK) fail("cannot be opened");
    createSchema();
}

void HistoryStore::openFile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool exists = fs::exists(m_path, ec);
    if (exists && !fs::is_regular_file(m_path, ec)) fail("is not a file");
    const bool fresh = !exists || fs::file_size(m_path, ec) == 0;

    if (!fresh) {
        // Look at the header ourselves before SQLite does anything with the file: a foreign file
        // must not even have a stale journal rolled back into it.
        std::array<unsigned char, 100> header{};
        std::ifstream in(m_path, std::ios::binary);
        if (!in) fail("cannot be read");
        in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
        static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
        if (in.gcount() < static_cast<std::streamsize>(header.size()) ||
            !std::equal(kMagic, kMagic + sizeof kMagic, header.begin()))
            refuse("is not a SQLite database");
        std::uint32_t appId = (std::uint32_t(header[68]) << 24) | (std::uint32_t(header[69]) << 16) |
                              (std::uint32_t(header[70]) << 8) | std::uint32_t(header[71]);
        if (appId != static_cast<std::uint32_t>(kApplicationId))
            refuse("belongs to another application, not the call history");
    }

    // The store's own lock guards the connection.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (fresh ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(m_path.c_str(), &m_db, flags, nullptr) != SQLITE_OK)
        fail(std::string("cannot be opened: ") + (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
    sqlite3_busy_timeout(m_db, 2000);
    if (fresh)
        createSchema();
    else
        checkSchema();
}

void HistoryStore::createSchema() {
    std::string sql = std::string("BEGIN IMMEDIATE;") + kSchema + "PRAGMA application_id = " +
                      std::to_string(kApplicationId) + "; PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                      "; COMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string what = error ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        fail("cannot be created: " + what);
    }
}

// Reads only: a file that fails here is closed again exactly as it was.
void HistoryStore::checkSchema() {
    auto single = [this](const char* sql) -> std::string {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            refuse(std::string("is damaged (") + sqlite3_errmsg(m_db) + ")");
        std::string value;
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            value = text ? reinterpret_cast<const char*>(text) : "";
        } else if (rc != SQLITE_DONE) {
            std::string what = sqlite3_errmsg(m_db);
            sqlite3_finalize(stmt);
            refuse("is damaged (" + what + ")");
        }
        sqlite3_finalize(stmt);
        return value;
    };
    int version = std::atoi(single("PRAGMA user_version").c_str());
    if (version > kSchemaVersion)
        refuse("was written by a newer version (schema " + std::to_string(version) + ")");
    if (version < 1) refuse("has no call-history schema");
    std::string check = single("PRAGMA quick_check");
    std::replace(check.begin(), check.end(), '\n', ' ');
    if (check != "ok") refuse("is damaged (" + check + ")");
    for (const char* table : {"records", "contacts", "phone_numbers"}) {
        std::string sql = std::string("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = '") +
                          table + "'";
        if (single(sql.c_str()) != "1")
            refuse(std::string("is damaged (table ") + table + " missing)");
    }
    // The columns are what this version reads and writes.
    try {
        Statement probe(m_db, std::string("SELECT ") + kRecordColumns + " FROM records LIMIT 0");
        Statement probeContacts(m_db, std::string("SELECT ") + kContactColumns + " FROM contacts LIMIT 0");
        Statement probePhones(m_db,
                              "SELECT record_id, contact_position, position, type, number FROM phone_numbers LIMIT 0");
    } catch (const HistoryStoreError& e) {
        refuse(std::string("is damaged (") + e.what() + ")");
    }
}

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
    if (!r.contacts) return;
    std::int64_t position = 0;
    for (const auto& contact : *r.contacts) {
        const std::int64_t at = position++;
        if (!contact) {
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
    for (auto& r : load(m_loadRecords->start().bindIds(ids), m_loadContacts->start().bindIds(ids),
                        m_loadPhones->start().bindIds(ids)))
        found.emplace(r->id, std::move(r));
    return found;
}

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
        byId[r->id] = r.get();
        out.push_back(std::move(r));
    }

    std::map<std::pair<std::int64_t, std::int64_t>, ContactData*> contactAt;
    while (contacts.step()) {
        auto it = byId.find(contacts.integer(0));
        if (it == byId.end() || !it->second->contacts) continue;
        auto& list = *it->second->contacts;
        if (contacts.integer(2) == 0) {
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

std::vector<std::shared_ptr<HistoryRecord>> HistoryStore::put(
    const std::vector<std::shared_ptr<HistoryRecord>>& records) {
    std::lock_guard lock(m_mutex);
    std::vector<HistoryRecord*> assigned;
    try {
        Transaction transaction(m_db);
        std::vector<std::int32_t> explicitIds;
        std::int64_t maxId = 0;
        for (const auto& record : records)
            if (record && record->id != 0) {
                explicitIds.push_back(record->id);
                maxId = std::max<std::int64_t>(maxId, record->id);
            }
        m_maxId->start();
        if (m_maxId->step()) maxId = std::max(maxId, m_maxId->integer(0));
        auto old = findLocked(explicitIds);
        deleteLocked(explicitIds);

        std::vector<std::shared_ptr<HistoryRecord>> replaced;
        std::map<std::int32_t, std::shared_ptr<HistoryRecord>> written;  // this batch, by id
        for (const auto& record : records) {
            if (!record) continue;
            if (record->id == 0) {
                if (maxId >= INT32_MAX) throw HistoryStoreError("no free record id left");
                record->id = static_cast<std::int32_t>(++maxId);
                assigned.push_back(record.get());
            } else if (auto earlier = written.find(record->id); earlier != written.end()) {
                // The same id twice in one batch: the later record wins.
                replaced.push_back(earlier->second);
                deleteLocked({record->id});
            } else if (auto it = old.find(record->id); it != old.end()) {
                replaced.push_back(it->second);
            }
            insertLocked(*record);
            written[record->id] = record;
        }
        transaction.commit();
        return replaced;
    } catch (const HistoryStoreError& e) {
        for (auto* record : assigned) record->id = 0;
        fail(std::string("write failed, nothing was stored: ") + e.what());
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

std::vector<std::shared_ptr<HistoryRecord>> HistoryStore::remove(const std::vector<std::int32_t>& ids) {
    std::lock_guard lock(m_mutex);
    try {
        Transaction transaction(m_db);
        const auto list = unique(ids);
        auto old = findLocked(list);
        deleteLocked(list);
        transaction.commit();
        std::vector<std::shared_ptr<HistoryRecord>> removed;
        for (auto id : list)
            if (auto it = old.find(id); it != old.end()) removed.push_back(it->second);
        return removed;
    } catch (const HistoryStoreError& e) {
        fail(std::string("delete failed, nothing was deleted: ") + e.what());
    }
}

std::vector<std::shared_ptr<HistoryRecord>> HistoryStore::markRead(const std::vector<std::int32_t>& ids) {
    std::lock_guard lock(m_mutex);
    try {
        Transaction transaction(m_db);
        const auto list = unique(ids);
        std::set<std::int32_t> changed;
        m_markRead->start().bindIds(list);
        while (m_markRead->step()) changed.insert(static_cast<std::int32_t>(m_markRead->integer(0)));
        auto now = findLocked(std::vector<std::int32_t>(changed.begin(), changed.end()));
        transaction.commit();
        std::vector<std::shared_ptr<HistoryRecord>> out;
        for (auto id : list)
            if (auto it = now.find(id); it != now.end()) out.push_back(it->second);
        return out;
    } catch (const HistoryStoreError& e) {
        fail(std::string("update failed, nothing was changed: ") + e.what());
    }
}

std::shared_ptr<HistoryRecord> HistoryStore::find(std::int32_t id) const {
    std::lock_guard lock(m_mutex);
    try {
        auto found = findLocked(std::vector<std::int32_t>{id});
        return found.empty() ? nullptr : found.begin()->second;
    } catch (const HistoryStoreError& e) {
        fail(std::string("read failed: ") + e.what());
    }
}

std::vector<std::shared_ptr<HistoryRecord>> HistoryStore::all() const {
    std::lock_guard lock(m_mutex);
    try {
        Statement records(m_db, std::string("SELECT ") + kRecordColumns + " FROM records ORDER BY id");
        Statement contacts(m_db, std::string("SELECT ") + kContactColumns +
                                     " FROM contacts ORDER BY record_id, position");
        Statement phones(m_db, kPhoneSelect + std::string(" ORDER BY record_id, contact_position, position"));
        return load(records.start(), contacts.start(), phones.start());
    } catch (const HistoryStoreError& e) {
        fail(std::string("read failed: ") + e.what());
    }
}

std::size_t HistoryStore::size() const {
    std::lock_guard lock(m_mutex);
    try {
        Statement count(m_db, "SELECT count(*) FROM records");
        count.start();
        return count.step() ? static_cast<std::size_t>(count.integer(0)) : 0;
    } catch (const HistoryStoreError& e) {
        fail(std::string("read failed: ") + e.what());
    }
}

}  // namespace client
