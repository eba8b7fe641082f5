// The history service's store thread fed from several threads at once while the disk fails on and
// off and the UI thread steers the store: every write is stored once, each thread's writes in the
// order it made them, and every stored record is reported to the observer once.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "client/record/transcript.h"
#include "client/services/services.h"
#include "client/services/storagefaults.h"
#include "client/win/messageloop.h"

namespace {

namespace fs = std::filesystem;
namespace faults = client::storagefaults;
using VarnelUnified::CommunicationHistoryCallProtocolType;
using VarnelUnified::CommunicationHistoryCallType;
using VarnelUnified::PhoneNumberType;

// Drives the history service over a database file in a per-test directory, with other threads
// calling saveCallHistory while the test's own thread plays the UI thread. SetUp binds the message
// loop to that thread, so the observer's plain containers need no lock as long as reports arrive
// through pumping. The first test injects write faults between pumps, then joins the writers,
// lifts the fault, retries and pumps once more before it compares records, observer and
// transcript. The second checks only that a wait for the store ends although new saves keep
// coming.
class Observer : public VarnelUnified::CommunicationHistoryServiceObserver {
public:
    // Either list may be null. Removals are handled first, so an id that is in both lists ends up
    // shown. The counts in additions are not lowered on removal, which exposes a second report
    // that the set alone would swallow.
    void OnCallEventsChanged(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed) override {
        if (removed)
            for (const auto& r : *removed) shown.erase(r->getId());
        if (added)
            for (const auto& r : *added) {
                shown.insert(r->getId());
                ++additions[r->getId()];
            }
    }
    void OnOtherEventsChanged(std::shared_ptr<void>, std::shared_ptr<void>) override {}
    void OnPowerEventChanged(std::int32_t) override {}
    const char* getObserverInterfaceName() const override { return "CommunicationHistoryServiceObserver"; }

    std::set<std::int32_t> shown;  // UI thread only
    std::map<std::int32_t, int> additions;
};

class HistoryStoreThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loop and transcript are singletons that outlive a test, so work and entries left by an
        // earlier one are dropped before anything is counted.
        client::MessageLoop::instance().bindToCurrentThread();
        client::MessageLoop::instance().discardPending();
        client::Transcript::instance().clear();
        // Process id and test name keep the directories of parallel runs apart. A leftover with
        // the same name is removed, because old records would upset the counts.
        m_dir = fs::temp_directory_path() / ("chstorethread-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // The fault setting is not tied to a service object, so it is reset here even when a
        // failed assertion ended the test early.
        faults::failWrites(faults::Fault::None);
        client::MessageLoop::instance().pumpUntilIdle();
        fs::remove_all(m_dir);
    }
    std::string file(const std::string& name) const { return (m_dir / name).string(); }

private:
    fs::path m_dir;
};

TEST_F(HistoryStoreThreadTest, SavesFromFourThreadsWhileTheDiskFailsOnAndOffAreEachStoredOnceInOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 150;
    client::CommunicationHistoryServiceImpl service;
    service.useDatabase(file("history.db"));
    auto observer = std::make_shared<Observer>();
    service.registerObserver(observer);

    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    // The index t is captured by value because the loop changes it. Everything else is captured by
    // reference and has to live until the join below.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The number carries the origin of the call: thread 2's call 17 is saved as "2:17",
            // which the checks later take apart again.
            for (int i = 0; i < kPerThread; ++i)
                service.saveCallHistory(nullptr, i, i + 1, 1, CommunicationHistoryCallType::Missed, false,
                                        std::to_string(t) + ":" + std::to_string(i), "", PhoneNumberType::Other,
                                        CommunicationHistoryCallProtocolType::Telephony, static_cast<std::uint32_t>(t));
            done.fetch_add(1);
        });
    // Meanwhile the UI thread takes the reports, the disk fails now and then, and the client adds
    // and removes records of its own.
    int round = 0;
    std::vector<std::shared_ptr<client::HistoryRecord>> own;
    // At least 40 rounds run even if the writers finish early, so the faults have their turn.
    // Writes fail in rounds 1, 4, 7 and so on, and a record of its own is added in rounds 0, 4, 8;
    // in rounds 4, 16 and 28 both coincide, so an add meets a failing disk too.
    while (done.load() < kThreads || round < 40) {
        faults::failWrites(round % 3 == 1 ? faults::Fault::IoError : faults::Fault::None);
        if (round % 4 == 0) {
            auto r = std::make_shared<client::HistoryRecord>();
            r->remoteNumber = "own";
            r->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
            service.add({r});
            own.push_back(r);
        }
        service.retryPendingWrites();
        client::MessageLoop::instance().pumpUntilIdle();
        ++round;
    }
    for (auto& thread : threads) thread.join();
    // The loop may have stopped in a failing round. The fault has to go before the retry, and the
    // pump comes last so that the reports of the retried writes reach the observer.
    faults::failWrites(faults::Fault::None);
    service.retryPendingWrites();
    client::MessageLoop::instance().pumpUntilIdle();

    EXPECT_EQ(service.storeState().pending, 0u);
    std::map<int, std::vector<int>> order;  // per thread, its calls in id order
    std::multiset<std::string> numbers;
    for (const auto& r : service.records()) {
        // The UI thread's own records have no colon in their number and would break the parsing
        // below.
        if (r->remoteNumber == "own") continue;
        numbers.insert(r->remoteNumber);
        // "3:149" gives thread 3 and call 149.
        const auto colon = r->remoteNumber.find(':');
        order[std::stoi(r->remoteNumber.substr(0, colon))].push_back(std::stoi(r->remoteNumber.substr(colon + 1)));
    }
    // A multiset keeps duplicates, so a call stored twice pushes the size above 600 instead of
    // vanishing.
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kThreads * kPerThread));
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        // This must stop the test on a wrong size, since the loop below indexes the vector up to
        // kPerThread - 1.
        ASSERT_EQ(order[t].size(), static_cast<std::size_t>(kPerThread)) << "each call stored once";
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(order[t][static_cast<std::size_t>(i)], i) << "in order";
    }
    std::set<std::int32_t> stored;
    for (const auto& r : service.records()) stored.insert(r->id);
    // Here the UI thread's own records count as well, unlike in the checks by number.
    EXPECT_EQ(observer->shown, stored) << "the observer shows exactly what is stored";
    for (const auto& [id, n] : observer->additions) EXPECT_EQ(n, 1) << "record " << id << " reported once";
    EXPECT_EQ(client::Transcript::instance().count("history.saved"), static_cast<std::size_t>(kThreads * kPerThread));
    // Without one delayed write the test would pass without having exercised the retry path.
    EXPECT_GT(client::Transcript::instance().count("history.pending"), 0u) << "the disk did fail meanwhile";
}

TEST_F(HistoryStoreThreadTest, WaitingForTheStoreEndsWhileAnotherThreadKeepsWriting) {
    constexpr int kSaves = 300;
    client::CommunicationHistoryServiceImpl service;
    service.useDatabase(file("history.db"));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kSaves; ++i)
            service.saveCallHistory(nullptr, i, i, 0, CommunicationHistoryCallType::Incoming, false,
                                    std::to_string(i), "", PhoneNumberType::Other,
                                    CommunicationHistoryCallProtocolType::Telephony, 1);
        done = true;
    });
    // Each wait covers what was given before it; saves made meanwhile are the next wait's.
    int waits = 0;
    while (!done.load()) {
        service.waitForStore();
        ++waits;
    }
    writer.join();
    // The writer has been joined, so this last wait covers all 300 saves and the checks need no
    // further synchronisation.
    service.waitForStore();
    // At least one wait must have started before the writer was seen to be done, otherwise nothing
    // was shown about waiting under load.
    EXPECT_GT(waits, 0);
    EXPECT_EQ(service.storeState().pending, 0u);
    EXPECT_EQ(service.records().size(), static_cast<std::size_t>(kSaves));
    client::MessageLoop::instance().pumpUntilIdle();
}

}  // namespace
