// The telephony service raises conversation changes on its own telephony thread, in order, each
// exactly once, and a caller can wait until one was delivered. Dropping the registrations waits
// for a callback that is still running, so nothing calls into a module that is going away.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "client/services/services.h"
#include "client/win/messageloop.h"

namespace {

using client::ConversationData;
using client::ParticipantData;

// Hands ended conversations to the telephony service and watches where, when and how often the
// connected callback runs. The helpers build a filled conversation and wrap it in the list type
// the service takes; endConversationsOnTelephonyThread returns something to wait on for that one
// delivery, while waitForTelephonyThread covers a whole batch. State shared with a callback is
// atomic, guarded by a mutex, or read only after such a wait. The tests cover delivery, lifetime,
// order, handover to the UI loop and dropping the registrations.
std::shared_ptr<ConversationData> conversation(const std::string& id) {
    auto c = std::make_shared<ConversationData>();
    c->id = id;
    c->callType = 3;
    c->duration = 65'000'000;
    c->creationTime = 1'000'000;
    c->startTime = 2'000'000;
    c->endTime = 67'000'000;
    c->forParty = "Reception";
    auto line = std::make_shared<client::LineData>();
    line->id = 2;
    c->line = line;
    auto contact = std::make_shared<client::ContactData>();
    contact->displayName = "Anna " + id;
    contact->phoneNumbers = {std::make_shared<client::PhoneNumberData>(VarnelUnified::PhoneNumberType::Mobile, "+1")};
    auto p = std::make_shared<ParticipantData>();
    p->participantId = "p-" + id;
    p->sipUri = "sip:" + id + "@example.com";
    p->translatedNumber = "+1";
    p->contact = contact;
    c->participants = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyParticipant>>>(
        std::vector<std::shared_ptr<VarnelUnified::TelephonyParticipant>>{p});
    return c;
}

// The pointers are copied out of the initializer list, whose elements are const and cannot be
// moved from. The list's own copies live until the caller's full statement ends.
VarnelUnified::Conversations gone(std::initializer_list<std::shared_ptr<ConversationData>> list) {
    auto out = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::TelephonyConversation>>>();
    for (const auto& c : list) out->push_back(c);
    return out;
}

TEST(ConcurrencyTelephonyThread, DeliversOnItsOwnThreadAndTheCallerCanWait) {
    client::TelephonyServiceImpl telephony;
    const auto caller = std::this_thread::get_id();
    // Atomic because the callback sets them on the telephony thread while the test thread owns
    // them.
    std::atomic<bool> onOtherThread{false}, onTelephonyThread{false}, returned{false};
    std::string seen;  // written on the telephony thread, read after the wait
    auto registration = telephony.getConversationsNotifier()->connect(
        [&](bool, VarnelUnified::Conversations current, VarnelUnified::Conversations ended) {
            onOtherThread = std::this_thread::get_id() != caller;
            onTelephonyThread = telephony.isTelephonyThread();
            // A failed ASSERT leaves only the callback, not the test. In that case returned stays
            // false, and the check after the wait fails too.
            ASSERT_TRUE(current);
            ASSERT_TRUE(ended);
            ASSERT_EQ(ended->size(), 1u);
            // What the panel reads of an ended conversation, on this thread.
            const auto& c = *ended->front();
            const auto& participant = *c.getParticipants()->front();
            seen = c.getId() + " " + std::to_string(c.getLine()->getId()) + " " + participant.getSipUri() + " " +
                   participant.getContact()->getDisplayName() + " " + c.getForParty();
            // Keeps the callback busy for a while, so a wait that ended at the start of the
            // delivery would find returned still false.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            returned = true;
        });
    auto done = telephony.endConversationsOnTelephonyThread(gone({conversation("c1")}));
    done.get();
    EXPECT_TRUE(returned) << "ready only once the callback has returned";
    EXPECT_TRUE(onOtherThread);
    EXPECT_TRUE(onTelephonyThread);
    // Asked from the test's thread, the same question that was true inside the callback must be
    // false.
    EXPECT_FALSE(telephony.isTelephonyThread());
    EXPECT_EQ(seen, "c1 2 sip:c1@example.com Anna c1 Reception");
}

// Whoever waits for the delivery finds the ended conversations gone unless it holds them itself:
// a contact that outlived the wait was counted among the person's live contacts by the next step.
TEST(ConcurrencyTelephonyThread, NothingOfTheEndedConversationsOutlivesTheWait) {
    client::TelephonyServiceImpl telephony;
    auto registration = telephony.getConversationsNotifier()->connect(
        [](bool, VarnelUnified::Conversations, VarnelUnified::Conversations) {});
    // A reference released slightly too late shows only with unlucky timing, hence the many
    // rounds.
    for (int round = 0; round < 200; ++round) {
        auto c = conversation("c" + std::to_string(round));
        // Weak pointers watch the objects without keeping them alive; taken before c is moved
        // away.
        std::weak_ptr<ConversationData> conversationLeft = c;
        std::weak_ptr<VarnelUnified::TelephonyParticipant> participantLeft = c->participants->front();
        // Moving c leaves the test without a reference, and the temporary list is destroyed at the
        // end of this statement. After the wait, anything still alive is held by the service's
        // side.
        auto done = telephony.endConversationsOnTelephonyThread(gone({std::move(c)}));
        done.get();
        ASSERT_TRUE(conversationLeft.expired()) << "round " << round;
        ASSERT_TRUE(participantLeft.expired()) << "round " << round;
    }
}

TEST(ConcurrencyTelephonyThread, ManyCallersEachNotificationOnceAndInOrderPerCaller) {
    client::TelephonyServiceImpl telephony;
    // Guards both maps and inOrder, which the callback writes and the test thread reads at the
    // end.
    std::mutex mutex;
    std::map<std::string, int> delivered;
    std::map<int, int> lastPerCaller;
    bool inOrder = true;
    auto registration = telephony.getConversationsNotifier()->connect(
        [&](bool, VarnelUnified::Conversations, VarnelUnified::Conversations ended) {
            for (const auto& c : *ended) {
                const std::string id = c->getId();
                // An id such as "2-17" means caller 2, notification 17.
                const int callerIndex = std::stoi(id.substr(0, id.find('-')));
                const int sequence = std::stoi(id.substr(id.find('-') + 1));
                std::lock_guard lock(mutex);
                ++delivered[id];
                // The first notification of a caller only inserts its number. Later ones find the
                // previous number through it: 18 after 17 is fine, 17 or 16 after 17 clears
                // inOrder. Gaps are not noticed here but by the count of delivered ids.
                auto [it, fresh] = lastPerCaller.emplace(callerIndex, sequence);
                if (!fresh) {
                    if (sequence <= it->second) inOrder = false;
                    it->second = sequence;
                }
            }
        });
    constexpr int kCallers = 4, kEach = 250;
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t)
        callers.emplace_back([&, t] {
            // The results are not waited on, so a caller can raise its next notification before
            // the last one was delivered.
            for (int i = 0; i < kEach; ++i)
                telephony.endConversationsOnTelephonyThread(
                    gone({conversation(std::to_string(t) + "-" + std::to_string(i))}));
        });
    // Joining first makes sure all 1000 notifications have been raised before the wait for the
    // telephony thread begins.
    for (auto& c : callers) c.join();
    telephony.waitForTelephonyThread();
    std::lock_guard lock(mutex);
    EXPECT_EQ(delivered.size(), static_cast<std::size_t>(kCallers * kEach));
    // The size proves that none is missing, the count per id that none came twice.
    for (const auto& [id, times] : delivered) EXPECT_EQ(times, 1) << id;
    EXPECT_TRUE(inOrder) << "one caller's notifications arrive in the order it raised them";
}

TEST(ConcurrencyTelephonyThread, WorkHandedToTheUiThreadArrivesThere) {
    auto& loop = client::MessageLoop::instance();
    // The loop has to belong to this thread before callbacks post to it and before it is pumped
    // below.
    loop.bindToCurrentThread();
    client::TelephonyServiceImpl telephony;
    std::vector<std::string> saved;  // UI thread only
    auto registration = telephony.getConversationsNotifier()->connect(
        [&](bool, VarnelUnified::Conversations, VarnelUnified::Conversations ended) {
            for (const auto& c : *ended) {
                // A copied string goes into the posted work, because the conversation may be gone
                // by the time the UI thread runs it.
                std::string number = c->getParticipants()->front()->getTranslatedNumber() + "@" + c->getId();
                loop.post([&saved, number] { saved.push_back(number); });
            }
        });
    for (int i = 0; i < 50; ++i) telephony.endConversationsOnTelephonyThread(gone({conversation(std::to_string(i))}));
    // After this wait all 50 posts are in the loop's queue; pumping earlier could find it idle too
    // soon and miss some.
    telephony.waitForTelephonyThread();
    loop.pumpUntilIdle();
    ASSERT_EQ(saved.size(), 50u);
    EXPECT_EQ(saved.front(), "+1@0");
    EXPECT_EQ(saved.back(), "+1@49");
}

TEST(ConcurrencyTelephonyThread, DroppingTheRegistrationsWaitsForARunningCallback) {
    client::TelephonyServiceImpl telephony;
    // Two signals hold the callback at a known point: entered tells the test that it is inside,
    // release lets it go on.
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<bool> callbackReturned{false};
    std::atomic<int> calls{0};
    auto registration = telephony.getConversationsNotifier()->connect(
        [&](bool, VarnelUnified::Conversations, VarnelUnified::Conversations) {
            // Only the first call blocks. A second set_value on the same promise would throw.
            if (calls++ == 0) {
                entered.set_value();
                releaseFuture.wait();
            }
            callbackReturned = true;
        });
    telephony.endConversationsOnTelephonyThread(gone({conversation("a")}));
    // The drop must start while the callback is running, or there would be nothing for it to wait
    // for.
    entered.get_future().wait();

    std::atomic<bool> dropped{false};
    bool returnedBeforeDrop = false;
    std::thread dropper([&] {
        telephony.dropConnections();
        // Read directly after the drop returns: if the drop waited as it must, the callback has
        // already set its flag.
        returnedBeforeDrop = callbackReturned;
        dropped = true;
    });
    // Gives a drop that does not wait time to return and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(dropped) << "must wait for the callback that is still running";
    // Has to come before the join, since the dropper is waiting for the callback and the callback
    // for this signal.
    release.set_value();
    dropper.join();
    EXPECT_TRUE(returnedBeforeDrop);
    EXPECT_FALSE(registration.lock()) << "the registration is gone";

    // With no callback left the wait must still end, and the counter stays at the one call from
    // before the drop.
    telephony.endConversationsOnTelephonyThread(gone({conversation("b")})).get();
    EXPECT_EQ(calls, 1) << "nothing is delivered after the drop";
}

}  // namespace
