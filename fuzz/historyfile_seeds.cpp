// Writes the history-file fuzzer's first inputs into a folder: stores of both schema versions with
// records of every kind (in small pages, so the fuzzer's changes reach every part), and a journal.
//   historyfile_seeds FOLDER
#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "client/services/historystore.h"
#include "client/services/pendingjournal.h"

namespace {

std::shared_ptr<client::HistoryRecord> record(int n) {
    auto r = std::make_shared<client::HistoryRecord>();
    r->callType = 1 + n % 3;
    r->startTime = 1767603600000000LL + n;
    // The end is the start plus the duration, so the three fields agree; change both places
    // together.
    r->endTime = r->startTime + 65'000'000;
    r->duration = 65'000'000;
    r->remoteNumber = "+49301112" + std::to_string(n);
    r->lineId = static_cast<std::uint32_t>(n % 3);
    r->read = n % 2 == 0;
    if (n % 4 == 3) return r;  // no contact list
    r->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    auto c = std::make_shared<client::ContactData>();
    c->displayName = "Caller " + std::to_string(n);
    c->uri = "sip:caller" + std::to_string(n) + "@example.org";
    c->phoneNumbers = {std::make_shared<client::PhoneNumberData>(VarnelUnified::PhoneNumberType::Work, r->remoteNumber)};
    // n = 3 and n = 7 have already returned, so of 0 to 7 only 1 and 5 get a presence.
    if (n % 2) {
        auto p = std::make_shared<client::PresenceData>();
        p->state = 2;
        p->onCall = true;
        p->outOfOfficeText = "away";
        c->presence = p;
    }
    r->contacts->push_back(c);
    // A null entry after the real contact puts an absent contact into the seeds too; code that
    // walks the list has to test each pointer.
    r->contacts->push_back(nullptr);
    return r;
}

// Runs all statements in sql on a connection of its own, stopping at the first that fails. The
// handle is closed on failure as well, since sqlite3_open can leave one behind even when it
// reports an error.
bool exec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: historyfile_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::string v2 = (dir / "v2.db").string();
    std::filesystem::remove(v2);
    {
        // The store lives only in this block, so it is gone before exec opens the same file and
        // rebuilds it.
        client::HistoryStore store(v2);
        std::vector<std::shared_ptr<client::HistoryRecord>> records;
        for (int n = 0; n < 6; ++n) records.push_back(record(n));
        store.put(records);
        store.remove({2});
    }
    if (!exec(v2, "PRAGMA page_size = 512; VACUUM;")) return 1;

    const std::string v1 = (dir / "v1.db").string();
    std::filesystem::remove(v1);
    // The older schema is written out as plain SQL, without HistoryStore. The rows hang together
    // by their keys: record 4 has a contact at position 0, and the phone number names both. The
    // casts matter because a BLOB column would otherwise keep a text literal as text.
    if (!exec(v1,
              "CREATE TABLE records (id INTEGER PRIMARY KEY, entry_kind INTEGER NOT NULL, call_type INTEGER NOT NULL,"
              " start_time INTEGER NOT NULL, end_time INTEGER NOT NULL, duration INTEGER NOT NULL, conference INTEGER"
              " NOT NULL, remote_number BLOB NOT NULL, for_party BLOB NOT NULL, protocol_type INTEGER NOT NULL, line_id"
              " INTEGER NOT NULL, number_type INTEGER NOT NULL, is_read INTEGER NOT NULL, hidden INTEGER NOT NULL,"
              " has_contacts INTEGER NOT NULL);"
              "CREATE TABLE contacts (record_id INTEGER NOT NULL, position INTEGER NOT NULL, present INTEGER NOT NULL,"
              " display_name BLOB NOT NULL, uri BLOB NOT NULL, email BLOB NOT NULL, preferred_number BLOB NOT NULL,"
              " presence_address BLOB NOT NULL, has_presence INTEGER NOT NULL, presence_state INTEGER NOT NULL,"
              " presence_flags INTEGER NOT NULL, out_of_office BLOB NOT NULL, PRIMARY KEY (record_id, position))"
              " WITHOUT ROWID;"
              "CREATE TABLE phone_numbers (record_id INTEGER NOT NULL, contact_position INTEGER NOT NULL, position"
              " INTEGER NOT NULL, type INTEGER NOT NULL, number BLOB NOT NULL, PRIMARY KEY (record_id,"
              " contact_position, position)) WITHOUT ROWID;"
              "INSERT INTO records VALUES (4, 1, 1, 10, 20, 10, 0, CAST('+4930' AS BLOB), CAST('' AS BLOB), 2, 1, 1, 0,"
              " 0, 1);"
              "INSERT INTO contacts VALUES (4, 0, 1, CAST('Ada' AS BLOB), CAST('' AS BLOB), CAST('' AS BLOB),"
              " CAST('' AS BLOB), CAST('' AS BLOB), 1, 2, 9, CAST('out' AS BLOB));"
              "INSERT INTO phone_numbers VALUES (4, 0, 0, 1, CAST('+4930' AS BLOB));"
              "PRAGMA application_id = 1329809457; PRAGMA user_version = 1; PRAGMA page_size = 512; VACUUM;"))
        return 1;

    const std::string journal = (dir / "journal").string();
    std::filesystem::remove(journal);
    client::PendingJournal pending(journal);
    // Sized up front, because append is given pointers to the elements and growing the vector
    // could move them.
    std::vector<client::HistoryWrite> writes(4);
    // Save and Add fill the record list, Delete and MarkRead the id list; the other list stays
    // empty.
    writes[0] = {client::HistoryWrite::Kind::Save, {record(1)}, {}, 0};
    writes[1] = {client::HistoryWrite::Kind::Delete, {}, {3, 4}, 0};
    // INT32_MAX puts the upper limit of a signed 32-bit id beside a small one.
    writes[2] = {client::HistoryWrite::Kind::MarkRead, {}, {1, INT32_MAX}, 0};
    // Pairs a record that has contacts and presence (5) with one that has no contact list (7) in a
    // single write.
    writes[3] = {client::HistoryWrite::Kind::Add, {record(5), record(7)}, {}, 0};
    pending.append({&writes[0], &writes[1], &writes[2], &writes[3]});
    return 0;
}
