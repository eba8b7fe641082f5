// The pending journal: every field of every kind of write comes back from its line; a line cut
// short or changed is skipped and the others are kept; a file that is not a journal is refused;
// appending after a cut-short line starts on a line of its own.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "client/services/historystore.h"
#include "client/services/pendingjournal.h"
#include "client/services/services.h"
#include "client/win/messageloop.h"
#include "tests/support/records.h"

namespace {

namespace fs = std::filesystem;
using client::ContactData;
using client::HistoryRecord;
using client::HistoryWrite;
using chtest::expectSame;
using client::PendingJournal;
using client::PhoneNumberData;
using client::PresenceData;
using VarnelUnified::PhoneNumberType;

// Tests the journal from the inside out: encode and decode on one line, parse on the bytes of a
// whole file, append, load and remove on a real file, and last a history service that finds a
// foreign file where its journal belongs. everyField supplies a record full of extreme numbers and
// awkward strings, which expectSame compares after the round trip. append numbers the writes it
// stores, and load returns those that still decode together with a count of damaged lines.
// Numbering then goes on from what was loaded.
std::shared_ptr<HistoryRecord> everyField() {
    auto r = std::make_shared<HistoryRecord>();
    r->id = INT32_MAX;
    r->entryKind = 2;
    r->callType = -7;
    r->startTime = INT64_MIN;
    r->endTime = INT64_MAX;
    r->duration = -1;
    r->conference = true;
    // The length is spelled out because the text holds a NUL, at which construction from a bare
    // literal would stop. The 11 bytes also include a newline, a percent sign, an equals sign and
    // 0xFF, which is not valid UTF-8.
    r->remoteNumber = std::string("+49 30\n\0%=\xFF", 11);
    r->forParty = "";
    r->protocolType = 1;
    r->lineId = UINT32_MAX;
    r->numberType = PhoneNumberType::Mobile;
    r->read = true;
    r->hidden = true;
    r->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    auto c = std::make_shared<ContactData>();
    // The double space here, the lone space in the presence address and the empty second number
    // would expose a decoder that trims or merges blanks.
    c->displayName = "Ada  Park";
    c->uri = "sip:ada@example.org";
    // Looks like an escape already: a decoder that unescaped twice would turn it into "=A".
    c->email = "=%41";
    c->preferredNumber = "+4930";
    c->presenceAddress = " ";
    c->phoneNumbers = {std::make_shared<PhoneNumberData>(PhoneNumberType::Work, "+4930 1"),
                       std::make_shared<PhoneNumberData>(PhoneNumberType::Other, "")};
    auto p = std::make_shared<PresenceData>();
    p->state = 3;
    p->inMeeting = true;
    p->alert = true;
    p->outOfOfficeText = "back\tMonday";
    c->presence = p;
    r->contacts->push_back(c);
    // A null contact must come back as null and in its place. The default contact after it shows
    // that null and empty are kept apart.
    r->contacts->push_back(nullptr);
    r->contacts->push_back(std::make_shared<ContactData>());
    return r;
}


class JournalFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name and process id keep parallel runs apart. Removing the folder first clears
        // what a crashed run with the same id may have left.
        m_dir = fs::temp_directory_path() /
                ("chjournal-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string file(const std::string& name) const { return (m_dir / name).string(); }

private:
    fs::path m_dir;
};

std::string readAll(const std::string& path) {
    // Binary mode keeps newlines untranslated, so offsets in the string are offsets in the file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(PendingJournalLines, EveryKindOfWriteComesBackWithEveryField) {
    struct Case {
        HistoryWrite::Kind kind;
        bool records;
    };
    // Save, Add and Update carry whole records, while Delete, MarkRead and Remove carry only ids.
    const Case kCases[] = {{HistoryWrite::Kind::Save, true},    {HistoryWrite::Kind::Add, true},
                           {HistoryWrite::Kind::Update, true},  {HistoryWrite::Kind::Delete, false},
                           {HistoryWrite::Kind::MarkRead, false}, {HistoryWrite::Kind::Remove, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        HistoryWrite w;
        w.kind = c.kind;
        w.sequence = 42;
        if (c.records) {
            w.records.push_back(everyField());
            // A default record follows the full one, so unset fields are tested too, and so is the
            // border between two records. Save is tested with a single record.
            if (c.kind != HistoryWrite::Kind::Save) w.records.push_back(std::make_shared<HistoryRecord>());
        } else {
            w.ids = {INT32_MIN, 0, 7, INT32_MAX};
        }
        const std::string line = PendingJournal::encode(w);
        // Newlines separate the lines of the file, so the one inside remoteNumber has to be
        // encoded.
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
        auto back = PendingJournal::decode(line);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind, w.kind);
        EXPECT_EQ(back->sequence, 42u);
        EXPECT_EQ(back->ids, w.ids);
        ASSERT_EQ(back->records.size(), w.records.size());
        for (std::size_t i = 0; i < w.records.size(); ++i) expectSame(*w.records[i], *back->records[i]);
    }
}

TEST(PendingJournalLines, AChangedLineIsNotTakenForAWrite) {
    HistoryWrite w;
    w.kind = HistoryWrite::Kind::Save;
    w.sequence = 3;
    w.records.push_back(everyField());
    const std::string line = PendingJournal::encode(w);
    // Any one byte changed, and the line cut at any point, is refused.
    for (std::size_t i = 0; i < line.size(); i += 7) {
        SCOPED_TRACE(i);
        std::string changed = line;
        // Flipping one bit guarantees a different byte. For a letter it only swaps the case, 'a'
        // (0x61) to 'A' (0x41), so even that must be noticed.
        changed[i] = static_cast<char>(changed[i] ^ 0x20);
        EXPECT_FALSE(PendingJournal::decode(changed));
        // At i = 0 this is the empty line, which is refused as well.
        EXPECT_FALSE(PendingJournal::decode(line.substr(0, i)));
    }
}

TEST(PendingJournalLines, AFileThatIsNotAJournalIsRefused) {
    const std::string kCases[] = {"", "call-history pending writes 1 \n", "call-history pending writes 2 abc\n",
                                  "call-history pending writes 1 ABC\n", "call-history pending writes 1 abc",
                                  "SQLite format 3\0"};
    for (const auto& bytes : kCases) {
        SCOPED_TRACE(bytes);
        // A foreign file raises an error instead of counting as an empty journal, so a caller
        // cannot mistake it for nothing pending.
        EXPECT_THROW(PendingJournal::parse(bytes), client::HistoryStoreError);
    }
}

TEST_F(JournalFile, ACutShortOrChangedLineIsSkippedAndTheOthersAreKept) {
    const std::string path = file("history.db-pending");
    PendingJournal journal(path);
    // Sized up front, so the pointers collected below stay valid. append takes pointers because it
    // writes the sequence numbers back into the caller's objects.
    std::vector<HistoryWrite> writes(4);
    std::vector<HistoryWrite*> pointers;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        writes[i].kind = HistoryWrite::Kind::Delete;
        writes[i].ids = {static_cast<std::int32_t>(i + 1)};
        pointers.push_back(&writes[i]);
    }
    journal.append(pointers);
    EXPECT_EQ(writes[0].sequence, 1u);
    EXPECT_EQ(writes[3].sequence, 4u);

    std::string bytes = readAll(path);
    // Line 2 changed, line 4 cut short (as by a crash in the middle of an append).
    std::size_t second = bytes.find('\n', bytes.find('\n') + 1) + 1;
    // The first newline ends the header and the next one the first write, so second is the start
    // of the second write.
    bytes[second + 12] = static_cast<char>(bytes[second + 12] ^ 1);
    bytes.resize(bytes.size() - 4);
    writeAll(path, bytes);

    PendingJournal again(path);
    auto contents = again.load();
    ASSERT_TRUE(contents);
    // Damaged lines are counted, not thrown, and the surviving writes keep their file order: 1,
    // then 3.
    EXPECT_EQ(contents->damagedLines, 2u);
    ASSERT_EQ(contents->writes.size(), 2u);
    EXPECT_EQ(contents->writes[0].ids, std::vector<std::int32_t>{1});
    EXPECT_EQ(contents->writes[1].ids, std::vector<std::int32_t>{3});

    // The next append begins a line of its own and goes on with the numbers.
    HistoryWrite more;
    more.kind = HistoryWrite::Kind::MarkRead;
    more.ids = {9};
    again.append({&more});
    // The highest number that could be read was 3, so the new write gets 4, which the cut-short
    // write had held.
    EXPECT_EQ(more.sequence, 4u);
    // A new object reads the file from disk. Had the append been joined to the cut-short line,
    // only two writes would come back.
    auto last = PendingJournal(path).load();
    ASSERT_TRUE(last);
    ASSERT_EQ(last->writes.size(), 3u);
    EXPECT_EQ(last->writes[2].ids, std::vector<std::int32_t>{9});
    // Appending keeps the id the journal already had.
    EXPECT_EQ(last->id, contents->id);

    EXPECT_TRUE(again.remove());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(PendingJournal(path).load()) << "no file, nothing pending";
}

TEST_F(JournalFile, AForeignFileBesideTheDatabaseRefusesTheDatabaseAndBothAreLeftAlone) {
    client::MessageLoop::instance().bindToCurrentThread();
    const std::string db = file("history.db");
    {
        // The block closes the store before the database bytes are read for the later comparison.
        client::HistoryStore create(db);
        create.put({everyField()});
    }
    const std::string journal = PendingJournal::pathFor(db);
    writeAll(journal, "my shopping list\n");
    const std::string dbBefore = readAll(db);

    client::CommunicationHistoryServiceImpl service;
    try {
        service.useDatabase(db);
        // Reached only if nothing was thrown. ADD_FAILURE lets the checks after the catch run as
        // well.
        ADD_FAILURE() << "opened";
    } catch (const client::HistoryStoreError& e) {
        EXPECT_NE(std::string(e.what()).find("is not a pending journal"), std::string::npos) << e.what();
    }
    // After the refusal the service reports the in-memory database, not the refused path.
    EXPECT_EQ(service.databasePath(), client::HistoryStore::kInMemory);
    EXPECT_EQ(readAll(journal), "my shopping list\n");
    EXPECT_EQ(readAll(db), dbBefore);
    // Pumps while the service still exists, so that nothing queued on this thread is left for a
    // later test.
    client::MessageLoop::instance().pumpUntilIdle();
}

}  // namespace
