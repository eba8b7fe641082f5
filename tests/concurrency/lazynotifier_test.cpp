// A notifier made when first asked for: threads that ask at once get the one notifier, and every
// callback connected through it hears the raise.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "client/services/notifierimpl.h"
#include "client/services/objects.h"

namespace chtest {
namespace {

TEST(LazyNotifierTest, ThreadsAskingAtOnceShareOneNotifierThatReachesEveryCallback) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        client::ContactData contact;
        std::atomic<int> ready{0};
        std::atomic<int> heard{0};
        std::vector<client::NotifierImpl<>*> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ++ready;
                while (ready.load() < kThreads) std::this_thread::yield();
                seen[static_cast<std::size_t>(t)] = contact.photoChanged.get().get();
                contact.photoChanged->connect([&] { ++heard; });
            });
        for (auto& thread : threads) thread.join();
        ASSERT_TRUE(contact.photoChanged.made());
        for (auto* notifier : seen) EXPECT_EQ(notifier, seen.front());
        EXPECT_EQ(contact.photoChanged->connectedCount(), static_cast<std::size_t>(kThreads));
        contact.photoChanged.raise();
        EXPECT_EQ(heard.load(), kThreads);
    }
}

}  // namespace
}  // namespace chtest
