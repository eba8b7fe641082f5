// The row pool from several threads at once: no slot is handed out twice or changed while given
// out, and every slab goes back once all threads have given their slots back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "util/slabpool.h"

namespace {

TEST(ConcurrencySlabPool, ThreadsMakingAndGivingBackAtOnceKeepEverySlotTheirOwn) {
    varnel::SlabPool pool(424);
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    std::atomic<int> damaged{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const auto mark = static_cast<unsigned char>(t + 1);
            std::vector<void*> mine;
            for (int round = 0; round < kRounds; ++round) {
                void* slot = pool.allocate();
                std::memset(slot, mark, pool.slotSize());
                mine.push_back(slot);
                // Every third round gives back the oldest two it holds.
                if (round % 3 == 2)
                    for (int k = 0; k < 2 && !mine.empty(); ++k) {
                        const auto* bytes = static_cast<const unsigned char*>(mine.front());
                        if (!std::all_of(bytes, bytes + pool.slotSize(), [&](unsigned char b) { return b == mark; }))
                            ++damaged;
                        pool.release(mine.front());
                        mine.erase(mine.begin());
                    }
            }
            for (void* slot : mine) {
                const auto* bytes = static_cast<const unsigned char*>(slot);
                if (!std::all_of(bytes, bytes + pool.slotSize(), [&](unsigned char b) { return b == mark; })) ++damaged;
                pool.release(slot);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(pool.liveCount(), 0u);
    EXPECT_EQ(pool.slabCount(), 0u);
}

}  // namespace
