// The history store: every field of a record survives a write and a read, writes are all or
// nothing, a file of ours keeps its records across runs, and a file that is not ours (or is
// damaged) is refused and left exactly as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "client/services/historystore.h"
#include "tests/support/records.h"

namespace {

namespace fs = std::filesystem;
using client::ContactData;
using client::HistoryRecord;
using client::HistoryStore;
using client::HistoryStoreError;
using chtest::expectSame;
using client::PhoneNumberData;
using client::PresenceData;
using VarnelUnified::PhoneNumberType;

// A directory of its own per test, removed afterwards.
class HistoryStoreFile : public ::testing::Test {
protected:
    // Starts each test with an empty directory, even if an earlier run with the same test name and
    // process id left files behind.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                (std::string("chstore-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string file(const std::string& name) const { return (m_dir / name).string(); }

private:
    fs::path m_dir;
};

// Binary mode keeps the bytes as they are on every platform, which the comparisons before and
// after a refusal need. A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. Binary mode and the explicit size keep zero bytes and line ends
// unchanged, so a damaged database is written exactly as the test built it.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Changes a file over a connection of its own, without the store's checks. The message is copied
// and the connection closed before the result is tested, so a failing statement keeps no file
// open.
void exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10'000);  // the store thread may be reading
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The tag goes into each address and number, so contacts with different tags cannot be mixed up
// unnoticed.
std::shared_ptr<ContactData> fullContact(const std::string& tag) {
    auto c = std::make_shared<ContactData>();
    c->displayName = "Name " + tag;
    c->uri = "sip:" + tag + "@example.com";
    c->email = tag + "@example.com";
    c->preferredNumber = "+4930" + tag;
    c->presenceAddress = "presence:" + tag;
    // The first and third numbers are equal on purpose: a duplicate has to come back as an entry
    // of its own, in its place, and must not be merged.
    c->phoneNumbers = {std::make_shared<PhoneNumberData>(PhoneNumberType::Work, "+4930" + tag),
                       std::make_shared<PhoneNumberData>(PhoneNumberType::Mobile, "+49170" + tag),
                       std::make_shared<PhoneNumberData>(PhoneNumberType::Work, "+4930" + tag)};
    auto p = std::make_shared<PresenceData>();
    p->state = 2;
    p->inCalendarEvent = true;
    p->onCall = true;
    p->alert = true;
    p->outOfOfficeText = "Back on Monday";
    c->presence = p;
    return c;
}

// A record full of edge values. A field that is narrowed, loses its sign or is skipped on the way
// through the database shows up as a difference.
std::shared_ptr<HistoryRecord> fullRecord() {
    auto r = std::make_shared<HistoryRecord>();
    r->entryKind = VarnelUnified::kEntryKindConferenceCall;
    // Larger than a signed 32-bit integer can hold (2,147,483,647), so a column read as int would
    // change it.
    r->duration = 3'599'999'999;
    r->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    r->contacts->push_back(fullContact("1"));
    r->contacts->push_back(nullptr);  // a hole in the list stays a hole
    // A contact with nothing set is not the same as the null entry before it, and the two have to
    // stay different after a read.
    r->contacts->push_back(std::make_shared<ContactData>());
    r->callType = 3;
    r->startTime = -1;
    // The largest integer SQLite can store; together with the negative start time it tests both
    // ends of the signed range.
    r->endTime = INT64_MAX;
    r->conference = true;
    r->remoteNumber = "+49 30 1234-567";
    r->forParty = "Reception";
    r->protocolType = 1;
    // 4,294,967,295 must come back as this unsigned value and not as -1.
    r->lineId = UINT32_MAX;
    r->numberType = PhoneNumberType::Home;
    r->read = true;
    r->hidden = true;
    return r;
}


TEST(HistoryStore, EveryFieldSurvivesTheRoundTrip) {
    HistoryStore store;
    auto full = fullRecord();
    // Has a null contact list, while the next record has an empty one. The store has to keep the
    // two apart, because both mean no contacts but read differently to a caller.
    auto bare = std::make_shared<HistoryRecord>();  // defaults, null contact list
    auto empty = std::make_shared<HistoryRecord>();
    empty->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    empty->startTime = INT64_MIN;
    // put() writes the new ids into the caller's records, in the order of the batch, which is why
    // they can be compared with 1, 2 and 3 right after it.
    store.put({full, bare, empty});
    EXPECT_EQ(full->id, 1);
    EXPECT_EQ(bare->id, 2);
    EXPECT_EQ(empty->id, 3);

    auto all = store.all();
    ASSERT_EQ(all.size(), 3u);
    {
        SCOPED_TRACE("full");
        expectSame(*full, *all[0]);
    }
    {
        SCOPED_TRACE("null contact list");
        expectSame(*bare, *all[1]);
    }
    {
        SCOPED_TRACE("empty contact list");
        expectSame(*empty, *all[2]);
    }
    // Looks up a single record, a different call from all(), so its contacts and numbers are
    // checked here again. An id that is not stored gives null.
    auto one = store.find(1);
    ASSERT_TRUE(one);
    expectSame(*full, *one);
    EXPECT_FALSE(store.find(99));
}

TEST(HistoryStore, HostileTextsComeBackLiterally) {
    // Quotes and semicolons would end a statement built by joining strings. The text with a zero
    // byte needs its length, 6 + 1 + 5 = 12, or the string would stop after "before". The bidi
    // text is split in two literals because the e of "evil" is a hex digit and would become part
    // of the escape before it.
    const std::string kCases[] = {
        "O'Brien \"the boss\"; DROP TABLE records; --",
        "%s%n%x%p%%",
        std::string("before\0after", 12),
        "\xFF\xFE invalid \xC3 utf-8 \xED\xA0\x80",
        "\xE2\x80\xAE" "evil bidi",
        std::string(1 << 20, 'A'),
        "",
    };
    HistoryStore store;
    for (const auto& text : kCases) {
        // Forty characters are enough to tell the cases apart, and they keep the text of 1 MiB out
        // of the failure message.
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
        auto r = std::make_shared<HistoryRecord>();
        // The same text goes into the record, the contact, its phone number and its presence, so
        // each text column is tested with each case.
        r->remoteNumber = text;
        r->forParty = text;
        auto c = std::make_shared<ContactData>();
        c->displayName = text;
        c->uri = text;
        c->email = text;
        c->preferredNumber = text;
        c->presenceAddress = text;
        c->phoneNumbers = {std::make_shared<PhoneNumberData>(PhoneNumberType::Other, text)};
        auto p = std::make_shared<PresenceData>();
        p->outOfOfficeText = text;
        c->presence = p;
        r->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>(
            std::vector<std::shared_ptr<VarnelUnified::Contact>>{c});
        store.put({r});
        auto back = store.find(r->id);
        ASSERT_TRUE(back);
        expectSame(*r, *back);
    }
    // Seven texts, seven records: none was lost, none was stored twice, and the table is still
    // there.
    EXPECT_EQ(store.size(), std::size(kCases)) << "no text broke a statement";
}

TEST(HistoryStore, ReplaceRemoveAndMarkRead) {
    HistoryStore store;
    auto a = std::make_shared<HistoryRecord>();
    auto b = std::make_shared<HistoryRecord>();
    b->callType = 1;
    store.put({a, b});

    // The copy carries the id of the stored record, and that makes put() replace it. Without an id
    // it would be stored as a new record.
    auto changed = std::make_shared<HistoryRecord>(*a);
    changed->remoteNumber = "+1555";
    // put() returns the earlier version of what it replaced, so a caller can still report the
    // record that is gone.
    auto replaced = store.put({changed});
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0]->remoteNumber, "") << "the replaced record is the old one";
    EXPECT_EQ(store.find(a->id)->remoteNumber, "+1555");
    EXPECT_EQ(store.size(), 2u);

    // The result follows the order of the request, not of the ids: b, b, a, 77 gives b and then a.
    // The second b is already read by then, and 77 is not stored.
    auto read = store.markRead({b->id, b->id, a->id, 77});
    ASSERT_EQ(read.size(), 2u) << "each unread record once, unknown ids skipped";
    EXPECT_TRUE(read[0]->read);
    EXPECT_EQ(read[0]->id, b->id);
    EXPECT_TRUE(store.markRead({a->id, b->id}).empty()) << "already read";

    // Returns the removed records with their fields, read before they are deleted. The unknown id
    // and the repeated one add nothing, so three ids give one record.
    auto removed = store.remove({77, b->id, b->id});
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]->id, b->id);
    EXPECT_EQ(removed[0]->callType, 1);
    EXPECT_FALSE(store.find(b->id));
    EXPECT_EQ(store.size(), 1u);
}

TEST_F(HistoryStoreFile, AWriteThatFailsHalfwayStoresNothing) {
    const std::string path = file("history.db");
    { HistoryStore create(path); }
    // Something under the store refuses the second record of the batch.
    exec(path,
         "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.remote_number = CAST('refuse' AS BLOB) "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    HistoryStore store(path);
    // Stored before the failing batch, as id 1, so the batch has something to replace and the
    // rollback something to restore.
    auto kept = std::make_shared<HistoryRecord>();
    store.put({kept});

    auto first = std::make_shared<HistoryRecord>();
    auto second = std::make_shared<HistoryRecord>();
    // Matches the trigger. It compares with a BLOB because SQLite never treats a text and a BLOB
    // as equal, even if their bytes are the same.
    second->remoteNumber = "refuse";
    auto third = std::make_shared<HistoryRecord>();
    auto replacement = std::make_shared<HistoryRecord>(*kept);
    replacement->remoteNumber = "changed";
    try {
        // The order matters: a replacement and an insert have already gone through when the second
        // new record fails, so the rollback has to undo one of each.
        store.put({replacement, first, second, third});
        FAIL() << "the write should have failed";
    } catch (const HistoryStoreError& e) {
        EXPECT_NE(std::string(e.what()).find("nothing was stored"), std::string::npos) << e.what();
    }
    auto all = store.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->remoteNumber, "") << "the replacement was rolled back too";
    EXPECT_EQ(first->id, 0) << "ids handed out in the failed write are taken back";
    EXPECT_EQ(second->id, 0);

    // Gets id 2, directly after the record with id 1, so the failed batch has used up no ids. The
    // same object can be stored again because its id was set back to 0.
    store.put({first});
    EXPECT_EQ(first->id, 2) << "the store still works";
}

TEST_F(HistoryStoreFile, AFileOfOursKeepsItsRecordsAcrossRuns) {
    const std::string path = file("history.db");
    auto full = fullRecord();
    {
        // The inner scope closes the file before the second store opens it, as between two runs of
        // the program.
        HistoryStore first(path);
        first.put({full, std::make_shared<HistoryRecord>()});
        // Removes the record with the highest id. If the next id came from the highest one still
        // stored, which is 1, the new record below would get 2 again.
        first.remove({2});
    }
    HistoryStore second(path);
    auto all = second.all();
    ASSERT_EQ(all.size(), 1u);
    expectSame(*full, *all[0]);
    auto next = std::make_shared<HistoryRecord>();
    second.put({next});
    EXPECT_EQ(next->id, 3) << "the deleted newest record's id is not handed out again";
}

TEST_F(HistoryStoreFile, AnEmptyFileBecomesAStore) {
    const std::string path = file("empty.db");
    // SQLite takes a file of zero bytes for an empty database, so it belongs to no other
    // application and may be set up as a new store.
    writeAll(path, "");
    HistoryStore store(path);
    store.put({std::make_shared<HistoryRecord>()});
    // Opens the file a second time while the first store still has it open, and has to see the
    // record that store has written.
    EXPECT_EQ(HistoryStore(path).size(), 1u);
}

TEST_F(HistoryStoreFile, FilesThatAreNotOursAreRefusedAndLeftUnchanged) {
    // A good file of ours to damage.
    const std::string good = file("good.db");
    {
        HistoryStore store(good);
        std::vector<std::shared_ptr<HistoryRecord>> many;
        // Enough records to spread the file over several pages; the damage done further down needs
        // pages between the first and the last.
        for (int i = 0; i < 200; ++i) many.push_back(fullRecord());
        store.put(many);
    }
    // Read after the store has closed, when the main file holds everything and no -wal file is
    // left to go with it.
    const std::string goodBytes = readAll(good);
    ASSERT_GT(goodBytes.size(), 3 * 4096u);

    // make() builds the file at the given path, and says is a phrase the error has to contain, so
    // each refusal is checked for its reason and not only for being thrown.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* says;
    };
    const Case kCases[] = {
        {"text file", [](const std::string& p) { writeAll(p, "contacts,numbers\nAnna,+4930\n"); },
         "not a SQLite database"},
        {"short file", [](const std::string& p) { writeAll(p, "SQLite format 3"); }, "not a SQLite database"},
        {"foreign SQLite database",
         [](const std::string& p) { exec(p, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES ('mine');"); },
         "another application"},
        {"foreign database with our table names",
         [](const std::string& p) {
             // Matching table names do not make a file ours; it has to be refused like any other
             // foreign database.
             exec(p, "CREATE TABLE records(x); CREATE TABLE contacts(y); CREATE TABLE phone_numbers(z);");
         },
         "another application"},
        {"our header, newer schema",
         [&](const std::string& p) {
             writeAll(p, goodBytes);
             // Everything else in the file stays valid, so only the version number can be the
             // reason for the refusal.
             exec(p, "PRAGMA user_version = 9;");
         },
         "newer version"},
        {"our header, damaged pages",
         [&](const std::string& p) {
             std::string bytes = goodBytes;
             // Overwrites the first 512 bytes of each 4096-byte page except the first and the
             // last. In a file of 20,480 bytes that is at 4096, 8192 and 12,288. The header stays
             // readable and the size stays the same, so the file still looks like ours until its
             // pages are checked.
             for (std::size_t i = 4096; i < bytes.size() - 4096; i += 4096) bytes.replace(i, 512, 512, '\xA5');
             writeAll(p, bytes);
         },
         "damaged"},
        {"our header, cut short",
         [&](const std::string& p) { writeAll(p, goodBytes.substr(0, goodBytes.size() / 2)); }, "damaged"},
        {"our header, tables gone",
         [&](const std::string& p) {
             writeAll(p, goodBytes);
             // Leaves a sound SQLite file with the right header but one table too few, so the
             // store has to look at the tables as well.
             exec(p, "DROP TABLE phone_numbers;");
         },
         "damaged"},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("case" + std::to_string(n++) + ".db");
        c.make(path);
        // Taken after make() has closed the file and before the store sees it, so a later
        // difference can only come from opening it.
        const std::string before = readAll(path);
        try {
            HistoryStore store(path);
            // Records the failure without leaving the test, so the checks for an unchanged file
            // below still run for this case.
            ADD_FAILURE() << "opened";
        } catch (const HistoryStoreError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(path), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
        EXPECT_EQ(readAll(path), before) << "the file was changed";
        // A refused file must not gain neighbours either: a journal or a -wal file would show that
        // the store had begun to write.
        EXPECT_FALSE(fs::exists(path + "-journal"));
        EXPECT_FALSE(fs::exists(path + "-wal"));
    }
}

TEST_F(HistoryStoreFile, ADirectoryOrAMissingFolderIsAClearError) {
    // An empty name gives the path of the test's directory itself. In the second case the folders
    // above the file do not exist, and the store reports that instead of creating them.
    EXPECT_THROW(HistoryStore(file("")), HistoryStoreError);
    EXPECT_THROW(HistoryStore(file("no/such/folder/history.db")), HistoryStoreError);
}

// A file of the first schema version, as earlier builds wrote it: ids were MAX(id)+1.
void writeVersionOne(const std::string& path) {
    // Ids 4 and 9 leave gaps, so an id cannot be confused with a row count. Record 4 has a contact
    // list without entries, and record 9 has one contact without numbers.
    exec(path, R"sql(
CREATE TABLE records (id INTEGER PRIMARY KEY, entry_kind INTEGER NOT NULL, call_type INTEGER NOT NULL,
    start_time INTEGER NOT NULL, end_time INTEGER NOT NULL, duration INTEGER NOT NULL, conference INTEGER NOT NULL,
    remote_number BLOB NOT NULL, for_party BLOB NOT NULL, protocol_type INTEGER NOT NULL, line_id INTEGER NOT NULL,
    number_type INTEGER NOT NULL, is_read INTEGER NOT NULL, hidden INTEGER NOT NULL, has_contacts INTEGER NOT NULL);
CREATE TABLE contacts (record_id INTEGER NOT NULL, position INTEGER NOT NULL, present INTEGER NOT NULL,
    display_name BLOB NOT NULL, uri BLOB NOT NULL, email BLOB NOT NULL, preferred_number BLOB NOT NULL,
    presence_address BLOB NOT NULL, has_presence INTEGER NOT NULL, presence_state INTEGER NOT NULL,
    presence_flags INTEGER NOT NULL, out_of_office BLOB NOT NULL, PRIMARY KEY (record_id, position)) WITHOUT ROWID;
CREATE TABLE phone_numbers (record_id INTEGER NOT NULL, contact_position INTEGER NOT NULL, position INTEGER NOT NULL,
    type INTEGER NOT NULL, number BLOB NOT NULL, PRIMARY KEY (record_id, contact_position, position)) WITHOUT ROWID;
INSERT INTO records VALUES (4, 1, 1, 10, 20, 10, 0, CAST('+4930' AS BLOB), CAST('' AS BLOB), 2, 1, 1, 0, 0, 1);
INSERT INTO records VALUES (9, 1, 3, 30, 40, 10, 0, CAST('+4940' AS BLOB), CAST('' AS BLOB), 2, 2, 4, 1, 0, 1);
INSERT INTO contacts VALUES (9, 0, 1, CAST('Ada' AS BLOB), CAST('' AS BLOB), CAST('' AS BLOB), CAST('' AS BLOB),
    CAST('' AS BLOB), 0, 0, 0, CAST('' AS BLOB));
PRAGMA application_id = 1329809457;
PRAGMA user_version = 1;
)sql");
}

TEST_F(HistoryStoreFile, AFileOfTheFirstVersionIsReadAndNeverHandsOutAnIdTwice) {
    const std::string path = file("v1.db");
    writeVersionOne(path);
    {
        HistoryStore store(path);
        auto all = store.all();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0]->id, 4);
        EXPECT_EQ(all[0]->remoteNumber, "+4930");
        EXPECT_EQ(all[1]->id, 9);
        ASSERT_EQ(all[1]->contacts->size(), 1u);
        EXPECT_EQ(all[1]->contacts->front()->getDisplayName(), "Ada");

        // With 9 gone, the highest stored id is 4, and the old rule would hand out 5. The store
        // has to remember 9 from the file it took over, and gives 10.
        store.remove({9});
        auto next = std::make_shared<HistoryRecord>();
        store.put({next});
        EXPECT_EQ(next->id, 10) << "the deleted newest record's id stays used";
        // Removes the newest record once more, so the reopened store finds only record 4 and can
        // know that 10 was used only from what was saved in the file.
        store.remove({10});
    }
    HistoryStore reopened(path);
    auto next = std::make_shared<HistoryRecord>();
    reopened.put({next});
    EXPECT_EQ(next->id, 11) << "and across runs";
}

TEST_F(HistoryStoreFile, AFileOpenedForReadingOnlyIsNeverChanged) {
    const std::string v1 = file("v1.db");
    // One file that a normal open would bring up to date and one that is already current: the
    // first shows a migration, the second a change of journal mode.
    writeVersionOne(v1);
    const std::string v2 = file("v2.db");
    {
        HistoryStore store(v2);
        store.put({fullRecord()});
    }
    for (const auto& path : {v1, v2}) {
        SCOPED_TRACE(path);
        const std::string before = readAll(path);
        {
            HistoryStore store(path, HistoryStore::Access::ReadOnly);
            EXPECT_FALSE(store.all().empty());
            // A write has to fail with an exception. If it were dropped silently, the caller would
            // take the record for stored.
            EXPECT_THROW(store.put({std::make_shared<HistoryRecord>()}), HistoryStoreError);
        }
        // Compared after the store has closed, so that changes made while closing would be found
        // too.
        EXPECT_EQ(readAll(path), before) << "not migrated, not switched to WAL";
        EXPECT_FALSE(fs::exists(path + "-wal"));
        EXPECT_FALSE(fs::exists(path + "-shm"));
    }
}

TEST_F(HistoryStoreFile, AnOpenFileIsInWalModeAndBackInARollbackJournalOnceClosed) {
    const std::string path = file("history.db");
    // Asks over a read-only connection of its own, as another program would see the file. If the
    // file cannot be opened, mode stays empty and matches neither expected value.
    auto journalMode = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::string mode;
        sqlite3_exec(
            db, "PRAGMA journal_mode",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                // Zero tells sqlite3_exec() to go on; any other value would stop the query with an
                // error.
                return 0;
            },
            &mode, nullptr);
        sqlite3_close(db);
        return mode;
    };
    {
        HistoryStore store(path);
        store.put({std::make_shared<HistoryRecord>()});
        // Asked while the store is still open, since closing it changes the answer.
        EXPECT_EQ(journalMode(), "wal");
    }
    // SQLite records WAL mode in the file itself, where it outlasts the connection, so the store
    // has to switch back before it closes.
    EXPECT_EQ(journalMode(), "delete") << "readable where no -wal and -shm can be made";
    EXPECT_FALSE(fs::exists(path + "-wal"));
}

}  // namespace
