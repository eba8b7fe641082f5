// The stand-in history service: what the module writes is stored on the store thread, recorded in
// the transcript and reported back later, on the UI thread; registration reports what is stored; a
// store on a file carries the records over to the next run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "client/record/transcript.h"
#include "client/services/services.h"
#include "client/win/messageloop.h"

namespace {

namespace fs = std::filesystem;
using client::ContactData;
using client::HistoryRecord;
using client::PhoneNumberData;
using VarnelUnified::CommunicationHistoryCallType;
using VarnelUnified::CommunicationHistoryCallProtocolType;
using VarnelUnified::PhoneNumberType;

// One callback as the tests see it. A null list from the service is kept as an empty vector, so a
// test can check sizes and ids without a null test of its own.
struct Change {
    std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>> added, removed;
    // Has to be taken inside the callback: once the test looks at the change, nothing tells any
    // more which thread delivered it.
    bool onUiThread = false;
};

class Observer : public VarnelUnified::CommunicationHistoryServiceObserver {
public:
    // Copies the two vectors, but their items stay shared with whoever else holds them. Each call
    // adds one entry, so changes.size() is the number of reports and not the number of records.
    void OnCallEventsChanged(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed) override {
        changes.push_back({added ? *added : decltype(Change::added){}, removed ? *removed : decltype(Change::removed){},
                           client::MessageLoop::instance().isUiThread()});
    }
    void OnOtherEventsChanged(std::shared_ptr<void>, std::shared_ptr<void>) override {}
    void OnPowerEventChanged(std::int32_t event) override { powerEvents.push_back(event); }
    const char* getObserverInterfaceName() const override { return "CommunicationHistoryServiceObserver"; }

    std::vector<Change> changes;
    std::vector<std::int32_t> powerEvents;
};

// Keeps the order of the report, so a comparison with a list of ids checks the order as well as
// the content.
std::vector<std::int32_t> ids(const std::vector<std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>& items) {
    std::vector<std::int32_t> out;
    for (const auto& i : items) out.push_back(i->getId());
    return out;
}

// Wraps a plain list in the shared pointer that deleteEvents() and markEventsRead() take. It never
// yields null; the test of a null list passes nullptr directly.
VarnelUnified::HistoryIds idVector(std::vector<std::int32_t> list) {
    return std::make_shared<std::vector<std::int32_t>>(std::move(list));
}

class HistoryService : public ::testing::Test {
protected:
    // The message loop and the transcript are shared by the whole process, so tasks and events
    // left by an earlier test would be counted in this one. Binding the loop makes the test's own
    // thread the UI thread, which is what onUiThread is compared with.
    void SetUp() override {
        client::MessageLoop::instance().bindToCurrentThread();
        client::MessageLoop::instance().discardPending();
        client::Transcript::instance().clear();
        service = std::make_shared<client::CommunicationHistoryServiceImpl>();
        observer = std::make_shared<Observer>();
    }
    // Runs what is still queued while the service and the observer exist; the fixture's members
    // are destroyed only after TearDown().
    void TearDown() override { client::MessageLoop::instance().pumpUntilIdle(); }

    // The tests count on this to cover the store thread's work too: a save followed by a single
    // pump() is expected to be both stored and reported.
    void pump() { client::MessageLoop::instance().pumpUntilIdle(); }

    // A record without an id, which the store then hands out: three of them added to a fresh
    // service become 1, 2 and 3. The contact list is empty but not null.
    std::shared_ptr<HistoryRecord> stored(int callType = 3) {
        auto r = std::make_shared<HistoryRecord>();
        r->callType = callType;
        r->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
        return r;
    }

    std::shared_ptr<client::CommunicationHistoryServiceImpl> service;
    std::shared_ptr<Observer> observer;
};

TEST_F(HistoryService, ASavedCallIsStoredRecordedAndReportedLaterOnTheUiThread) {
    service->registerObserver(observer);
    auto contact = std::make_shared<ContactData>();
    contact->displayName = "Anna Alt";
    contact->uri = "sip:anna@example.com";
    contact->phoneNumbers = {std::make_shared<PhoneNumberData>(PhoneNumberType::Mobile, "+49170")};
    auto contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>(
        std::vector<std::shared_ptr<VarnelUnified::Contact>>{contact});

    // The three times are passed on as given. They agree with each other here: 66,000,000 -
    // 1,000,000 = 65,000,000.
    service->saveCallHistory(contacts, 1'000'000, 66'000'000, 65'000'000, CommunicationHistoryCallType::Missed, true,
                             "+49170", "Reception", PhoneNumberType::Mobile,
                             CommunicationHistoryCallProtocolType::Telephony, 3);
    EXPECT_TRUE(observer->changes.empty()) << "reported later, never inside the call";

    // Read before the loop is pumped, so this also shows that the save is recorded inside the call
    // and does not wait for the store.
    auto saves = client::Transcript::instance().events("history.save");
    ASSERT_EQ(saves.size(), 1u);
    // Compares the order of the fields as well as their values. Enums and flags are written as
    // numbers: Missed is 1, Mobile is 2, Telephony is 2 and a conference is 1. "contacts" holds
    // the count, "contact" the display name.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"contacts", "1"},    {"start", "1000000"}, {"end", "66000000"}, {"duration", "65000000"},
        {"type", "1"},       {"conference", "1"},  {"number", "+49170"}, {"for", "Reception"}, {"numberType", "2"},
        {"protocol", "2"},   {"line", "3"},        {"contact", "Anna Alt"}};
    EXPECT_EQ(saves[0].fields, expected);

    pump();
    // The id is missing from history.save and appears in this second event, because it exists only
    // once the store has written the record.
    EXPECT_EQ(client::Transcript::instance().count("history.saved", {{"id", "1"}}), 1u);
    ASSERT_EQ(observer->changes.size(), 1u);
    const auto& change = observer->changes[0];
    EXPECT_TRUE(change.onUiThread);
    EXPECT_TRUE(change.removed.empty());
    ASSERT_EQ(change.added.size(), 1u);
    const auto& r = *change.added[0];
    EXPECT_EQ(r.getId(), 1);
    // The caller passes no entry kind; the record gets the conference kind to go with the
    // conference flag set to true.
    EXPECT_EQ(r.getEntryKind(), VarnelUnified::kEntryKindConferenceCall);
    EXPECT_EQ(r.getStartTime(), 1'000'000);
    EXPECT_EQ(r.getEndTime(), 66'000'000);
    EXPECT_EQ(r.getDuration(), 65'000'000);
    EXPECT_EQ(r.getCallType(), 1);
    EXPECT_TRUE(r.isConference());
    EXPECT_EQ(r.getRemoteNumber(), "+49170");
    EXPECT_EQ(r.getForParty(), "Reception");
    EXPECT_EQ(r.getPhoneNumberType(), PhoneNumberType::Mobile);
    EXPECT_EQ(r.getProtocolType(), 2);
    EXPECT_EQ(r.getLineId(), 3u);
    EXPECT_FALSE(r.isRead()) << "a missed call is new";
    EXPECT_FALSE(r.isHidden());
    ASSERT_EQ(r.getContacts()->size(), 1u);
    EXPECT_EQ(r.getContacts()->front()->getDisplayName(), "Anna Alt");

    // Asks the store itself, so the contacts are checked in what was kept and not only in what was
    // reported.
    auto kept = service->storedRecord(1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->remoteNumber, "+49170");
    EXPECT_EQ(kept->contacts->front()->getUri(), "sip:anna@example.com");
}

TEST_F(HistoryService, OnlyMissedCallsAreSavedUnread) {
    struct Case {
        CommunicationHistoryCallType type;
        bool read;
    };
    const Case kCases[] = {{CommunicationHistoryCallType::Missed, false},
                           {CommunicationHistoryCallType::Outgoing, true},
                           {CommunicationHistoryCallType::Incoming, true},
                           {CommunicationHistoryCallType::None, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Passing null for the contacts is allowed; the checks below expect it to be stored as an
        // empty list and not as null.
        service->saveCallHistory(nullptr, 0, 0, 0, c.type, false, "1", "", PhoneNumberType::Other,
                                 CommunicationHistoryCallProtocolType::Telephony, 1);
        // The save runs on the store thread, so the records may be read only after it has
        // finished. Nobody is registered here, so there is no report to pump for.
        service->waitForStore();
        auto all = service->records();
        ASSERT_FALSE(all.empty());
        // All passes share one service, so the list grows by one record each time and the last
        // entry is the one just saved.
        EXPECT_EQ(all.back()->read, c.read);
        ASSERT_TRUE(all.back()->contacts) << "a call saved without contacts has an empty list";
        EXPECT_TRUE(all.back()->contacts->empty());
    }
}

TEST_F(HistoryService, DeletingReportsTheRemovedRecords) {
    service->add({stored(), stored(), stored()});
    service->registerObserver(observer);
    // Delivers the first load that registering asked for. It is then cleared, so that changes[0]
    // below is the deletion and not the three records added before.
    pump();
    observer->changes.clear();

    // Id 42 is not stored. The transcript keeps the request as it was made, "2,42,3", while the
    // report holds only what was really removed: 2 and 3.
    service->deleteEvents(idVector({2, 42, 3}));
    EXPECT_TRUE(observer->changes.empty());
    EXPECT_EQ(client::Transcript::instance().count("history.delete", {{"ids", "2,42,3"}}), 1u);
    pump();
    ASSERT_EQ(observer->changes.size(), 1u);
    EXPECT_TRUE(observer->changes[0].added.empty());
    EXPECT_EQ(ids(observer->changes[0].removed), (std::vector<std::int32_t>{2, 3}));
    ASSERT_EQ(service->records().size(), 1u);
    EXPECT_EQ(service->records()[0]->id, 1);

    // An unknown id and a null list are both accepted without an error, and neither leads to a
    // callback, not even one with two empty lists.
    service->deleteEvents(idVector({42}));
    service->deleteEvents(nullptr);
    pump();
    EXPECT_EQ(observer->changes.size(), 1u) << "nothing deleted, nothing reported";
}

TEST_F(HistoryService, MarkingReadReportsTheSameRecordsAsReadAdditions) {
    // Becomes record 3, the only one that is read from the start, so that marking it again can be
    // told apart from a real change.
    auto alreadyRead = stored(2);
    alreadyRead->read = true;
    service->add({stored(1), stored(1), alreadyRead});
    service->registerObserver(observer);
    pump();
    observer->changes.clear();

    // Of the ids 1, 3 and 2 only 1 and 2 change state, so the report holds two records although
    // the transcript shows all three ids.
    service->markEventsRead(idVector({1, 3, 2}));
    EXPECT_EQ(client::Transcript::instance().count("history.markRead", {{"ids", "1,3,2"}}), 1u);
    pump();
    ASSERT_EQ(observer->changes.size(), 1u);
    const auto& change = observer->changes[0];
    EXPECT_TRUE(change.removed.empty()) << "each row is replaced in place through its id";
    EXPECT_EQ(ids(change.added), (std::vector<std::int32_t>{1, 2})) << "record 3 was read already";
    for (const auto& r : change.added) EXPECT_TRUE(r->isRead());
    // The report alone could be right while the store was not; this checks that the stored records
    // were changed as well.
    for (const auto& r : service->records()) EXPECT_TRUE(r->read);

    service->markEventsRead(idVector({1, 2}));
    pump();
    EXPECT_EQ(observer->changes.size(), 1u) << "nothing changed, nothing reported";
}

TEST_F(HistoryService, RegisteringReportsWhatIsStoredOnceAndOnlyToTheNewObserver) {
    auto r1 = stored(), r2 = stored(), r3 = stored();
    service->add({r1, r2, r3});

    // The records were added before anyone was registered, so the observer can learn of them only
    // through the first load. That load is queued and does not arrive inside this call.
    service->registerObserver(observer);
    EXPECT_TRUE(observer->changes.empty());
    pump();
    ASSERT_EQ(observer->changes.size(), 1u);
    EXPECT_EQ(ids(observer->changes[0].added), (std::vector<std::int32_t>{1, 2, 3})) << "in the order stored";
    EXPECT_TRUE(observer->changes[0].removed.empty());

    // Registered again together with a new observer: the count for the first one has to stay at 1,
    // which shows both that the repeat is ignored and that the load for the new one is not sent to
    // everybody.
    service->registerObserver(observer);
    auto late = std::make_shared<Observer>();
    service->registerObserver(late);
    pump();
    EXPECT_EQ(observer->changes.size(), 1u) << "registering twice is registering once";
    EXPECT_EQ(late->changes.size(), 1u);

    auto gone = std::make_shared<Observer>();
    service->registerObserver(gone);
    // The first load for this observer is already on its way here, so unregistering has to stop a
    // report that was asked for earlier and not only future ones.
    service->unregisterObserver(gone);
    pump();
    EXPECT_TRUE(gone->changes.empty()) << "unregistered before the report ran";

    client::CommunicationHistoryServiceImpl empty;
    auto quiet = std::make_shared<Observer>();
    empty.registerObserver(quiet);
    pump();
    EXPECT_TRUE(quiet->changes.empty()) << "an empty history reports nothing";
}

TEST_F(HistoryService, TheFirstLoadIsWhatIsStoredWhenItArrives) {
    service->add({stored(), stored()});
    // Starts a load that races with the removal below. Two outcomes are right: a load of 1 and 2
    // followed by the removal of 1, or a load that holds only 2.
    service->registerObserver(observer);
    service->remove({1});  // before the first load has reached the observer
    pump();
    // Whatever the first load held, the removal is reported after it: no deleted record comes back.
    std::set<std::int32_t> shown;
    // Replays the reports as a list on screen would. Within a change, removals go first, because a
    // replaced record has its id in both lists: erasing after inserting would make it vanish.
    for (const auto& change : observer->changes) {
        for (auto id : ids(change.removed)) shown.erase(id);
        for (auto id : ids(change.added)) shown.insert(id);
    }
    EXPECT_EQ(shown, (std::set<std::int32_t>{2}));
}

TEST_F(HistoryService, SteeringReportsAtOnceOnTheUiThread) {
    service->registerObserver(observer);
    auto r = stored();
    // Unlike saveCallHistory(), add(), update(), remove() and raisePowerEvent() have reported by
    // the time they return, so this test never pumps. The new id is also written back into the
    // caller's record.
    service->add({r});
    ASSERT_EQ(observer->changes.size(), 1u);
    EXPECT_EQ(r->id, 1);

    // The copy carries id 1, so add() replaces the stored record instead of creating a second one,
    // and the report names id 1 as both removed and added.
    auto replacement = std::make_shared<HistoryRecord>(*r);
    replacement->remoteNumber = "+1";
    service->add({replacement});
    ASSERT_EQ(observer->changes.size(), 2u);
    EXPECT_EQ(ids(observer->changes[1].removed), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(ids(observer->changes[1].added), (std::vector<std::int32_t>{1}));

    auto changed = std::make_shared<HistoryRecord>(*replacement);
    changed->hidden = true;
    auto unknown = stored();
    // Gives the record an id that is not stored. update() skips it and returns the number of
    // records it changed, here 1 of 2. The changed record is reported as an addition only, without
    // the removal that add() reports for a replacement.
    unknown->id = 77;
    EXPECT_EQ(service->update({changed, unknown}), 1u);
    ASSERT_EQ(observer->changes.size(), 3u);
    EXPECT_TRUE(observer->changes[2].removed.empty());
    EXPECT_EQ(ids(observer->changes[2].added), (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(service->storedRecord(1)->hidden);
    EXPECT_FALSE(service->storedRecord(77)) << "update never creates";

    service->remove({1});
    ASSERT_EQ(observer->changes.size(), 4u);
    EXPECT_EQ(ids(observer->changes[3].removed), (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(service->records().empty());

    service->raisePowerEvent(7);
    EXPECT_EQ(observer->powerEvents, (std::vector<std::int32_t>{7}));
}

// The same fixture with a directory of its own for tests that need a real file.
class HistoryServiceFile : public HistoryService {
protected:
    void SetUp() override {
        HistoryService::SetUp();
        // The process id and the test name keep runs that go on at the same time apart. What an
        // earlier run left under the same name is deleted before the directory is made.
        m_dir = fs::temp_directory_path() / ("chservice-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // Pumps while the service still exists; only then may the service be released and the
        // directory deleted.
        HistoryService::TearDown();
        // The store closes its file first: Windows removes no file that is open.
        service.reset();
        fs::remove_all(m_dir);
    }
    std::string file(const std::string& name) const { return (m_dir / name).string(); }

private:
    fs::path m_dir;
};

TEST_F(HistoryServiceFile, CallsSavedInOneRunAreReportedInTheNext) {
    const std::string path = file("history.db");
    {
        // A service separate from the fixture's. Its scope ends before run2 opens the file, so
        // run2 can know the call only from what was written to disk.
        client::CommunicationHistoryServiceImpl run1;
        run1.useDatabase(path);
        EXPECT_EQ(run1.databasePath(), path);
        run1.saveCallHistory(nullptr, 5, 6, 1, CommunicationHistoryCallType::Incoming, false, "+1555", "",
                             PhoneNumberType::Work, CommunicationHistoryCallProtocolType::Telephony, 2);
        // Lets the save and its report finish before run1 is destroyed.
        pump();
    }
    client::CommunicationHistoryServiceImpl run2;
    run2.useDatabase(path);
    run2.registerObserver(observer);
    pump();
    ASSERT_EQ(observer->changes.size(), 1u);
    ASSERT_EQ(observer->changes[0].added.size(), 1u);
    EXPECT_EQ(observer->changes[0].added[0]->getRemoteNumber(), "+1555");
    EXPECT_EQ(observer->changes[0].added[0]->getLineId(), 2u);
}

TEST_F(HistoryServiceFile, ARefusedFileLeavesTheCurrentStoreInUse) {
    service->add({stored()});
    const std::string path = file("notes.txt");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the service opens the file.
    std::ofstream(path) << "not a database";
    // The exception has to come before the current store is given up: the service still names the
    // in-memory store afterwards and still holds its one record.
    EXPECT_THROW(service->useDatabase(path), client::HistoryStoreError);
    EXPECT_EQ(service->databasePath(), client::HistoryStore::kInMemory);
    EXPECT_EQ(service->records().size(), 1u);
}

// Runs SQL over a second connection, behind the service's back. A failed ASSERT leaves only this
// helper, not the test that called it.
void exec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10'000);  // the store thread may be reading
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // Copied before sqlite3_free() releases SQLite's text, because the message is needed after the
    // connection is closed.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

TEST_F(HistoryServiceFile, AWriteTheStoreRefusesWaitsAndIsReportedOnceItIsStored) {
    const std::string path = file("history.db");
    service->useDatabase(path);
    service->registerObserver(observer);
    // From here on each INSERT into records fails with the text "no room", while the file stays
    // open and readable.
    exec(path, "CREATE TRIGGER refuse BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, 'no room'); END;");
    service->saveCallHistory(nullptr, 1, 2, 1, CommunicationHistoryCallType::Outgoing, false, "+1", "",
                             PhoneNumberType::Other, CommunicationHistoryCallProtocolType::Telephony, 1);
    pump();
    EXPECT_TRUE(observer->changes.empty()) << "nothing stored, nothing reported";
    EXPECT_EQ(client::Transcript::instance().count("history.save", {{"number", "+1"}}), 1u);
    EXPECT_EQ(client::Transcript::instance().count(
                  "history.pending", {{"count", "1"}, {"reason", "database refused the write"}}),
              1u);
    auto errors = client::Transcript::instance().events("history.error");
    ASSERT_EQ(errors.size(), 1u);
    // SQLite's own text has to reach the transcript, so that the entry tells why the write was
    // refused.
    EXPECT_NE(errors[0].field("message").find("no room"), std::string::npos) << errors[0].field("message");
    EXPECT_EQ(service->storeState().pending, 1u);

    exec(path, "DROP TRIGGER refuse;");
    // Stores the waiting call without a new saveCallHistory(). It gets id 1, so the refused
    // attempt has used up no id, and the observer hears of it exactly once.
    service->retryPendingWrites();
    pump();
    ASSERT_EQ(observer->changes.size(), 1u);
    EXPECT_EQ(ids(observer->changes[0].added), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(client::Transcript::instance().count("history.pending", {{"count", "0"}}), 1u);
    EXPECT_EQ(service->storeState().pending, 0u);
    EXPECT_FALSE(fs::exists(path + "-pending")) << "the journal goes once nothing is pending";
}

}  // namespace
