// Finished calls reported from several telephony threads while the list fills: every qualifying call
// is saved exactly once and shows up as a row.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "client/services/objects.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

// Ends a thousand made-up conversations from four threads while the UI thread adds history rows
// and pumps, then compares the save events in the session log and the rows with what was sent. The
// number "+49" followed by n is unique to a conversation and ties a save event back to it. The
// call type runs through 1, 2 and 3 with n, and doNotRecord is the switch that keeps a
// conversation from being saved.
std::shared_ptr<client::ConversationData> conversation(int n, bool qualifies) {
    auto c = std::make_shared<client::ConversationData>();
    c->id = "conv-" + std::to_string(n);
    c->callType = 1 + n % 3;
    c->startTime = 1'000'000 + n;
    c->endTime = c->startTime + 5'000'000;
    c->duration = 5'000'000;
    c->doNotRecord = !qualifies;
    auto p = std::make_shared<client::ParticipantData>();
    p->translatedNumber = "+49" + std::to_string(n);
    p->callbackNumber = "+49" + std::to_string(n);
    auto contact = std::make_shared<client::ContactData>();
    contact->displayName = "Caller " + std::to_string(n);
    p->contact = contact;
    p->remoteContact = contact;
    c->participants = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyParticipant>>>();
    c->participants->push_back(p);
    return c;
}

class RecordingStressTest : public PanelFixture {};

TEST_F(RecordingStressTest, ThousandConversationsFromFourThreadsAreEachSavedOnce) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Gives the threads separate ranges: thread 0 has 0 to 249, and thread 2 with i =
                // 7 gets 507.
                const int n = t * kPerThread + i;
                auto gone = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyConversation>>>();
                gone->push_back(conversation(n, n % 10 != 0));  // every tenth asks not to be recorded
                services().telephony->endConversations(gone);
            }
            done.fetch_add(1);
        });
    // Meanwhile the list fills from the history service on the UI thread.
    int id = 100000;
    // The ids count up from 100000, so id - 100000 is the number of rows added here, however many
    // rounds the threads leave time for.
    while (done.load() < kThreads) {
        add({makeRecord({.id = id++, .name = "existing"})});
        client().pump();
    }
    for (auto& thread : threads) thread.join();
    // The threads have ended, but work they queued for the UI thread may still wait; rows are
    // complete only after this pump.
    client().pump();

    std::multiset<std::string> numbers;
    for (const auto& e : Session::events("history.save")) numbers.insert(e.field("number"));
    // Of 1000 conversations the 100 with n divisible by ten are left out.
    EXPECT_EQ(numbers.size(), 900u);
    for (int n = 0; n < kThreads * kPerThread; ++n) {
        const std::string number = "+49" + std::to_string(n);
        // Catches a loss and a duplicate that would cancel out in the total: "+491" must occur
        // once, "+490" not at all.
        EXPECT_EQ(numbers.count(number), n % 10 != 0 ? 1u : 0u) << number;
    }
    EXPECT_EQ(rows().size(), 900u + static_cast<std::size_t>(id - 100000));
}

}  // namespace
}  // namespace chtest
