// The pool that keeps the list's rows side by side: slots that do not overlap, made in order side
// by side, reused once given back, and nothing held once every slot is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "util/slabpool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using varnel::SlabPool;

std::uintptr_t at(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Every live slot holds its own pattern over its whole size: a slot that overlapped another, or
// that the pool wrote into while given out, shows as a changed pattern.
struct Live {
    void* slot;
    unsigned char mark;
};

void fill(const SlabPool& pool, const Live& live) { std::memset(live.slot, live.mark, pool.slotSize()); }

bool intact(const SlabPool& pool, const Live& live) {
    const auto* bytes = static_cast<const unsigned char*>(live.slot);
    return std::all_of(bytes, bytes + pool.slotSize(), [&](unsigned char b) { return b == live.mark; });
}

class SlabPoolSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SlabPoolSizes, SlotsMadeInOrderLieSideBySideAndNothingIsHeldOnceAllAreBack) {
    SlabPool pool(GetParam());
    EXPECT_GE(pool.slotSize(), GetParam());
    EXPECT_EQ(pool.slotSize() % 64, 0u);
    ASSERT_GE(pool.slotsPerSlab(), 1u);
    const std::size_t count = pool.slotsPerSlab() * 3 + 1;
    std::vector<Live> live;
    for (std::size_t i = 0; i < count; ++i) {
        live.push_back({pool.allocate(), static_cast<unsigned char>(i * 7 + 1)});
        fill(pool, live.back());
        EXPECT_EQ(at(live.back().slot) % 64, 0u);
    }
    EXPECT_EQ(pool.liveCount(), count);
    EXPECT_EQ(pool.slabCount(), 4u);
    // Within a slab, each slot follows the one made before it.
    for (std::size_t i = 1; i < count; ++i)
        if (i % pool.slotsPerSlab() != 0) {
            EXPECT_EQ(at(live[i].slot), at(live[i - 1].slot) + pool.slotSize()) << i;
        }
    for (const Live& l : live) EXPECT_TRUE(intact(pool, l));
    for (const Live& l : live) pool.release(l.slot);
    EXPECT_EQ(pool.liveCount(), 0u);
    EXPECT_EQ(pool.slabCount(), 0u);
    pool.release(nullptr);
    EXPECT_EQ(pool.liveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SlabPoolSizes, ::testing::Values(1, 64, 65, 424, 448, 4000, 70000));

TEST(SlabPool, ASlotGivenBackIsTheNextOneMadeAndTheOthersAreUntouched) {
    SlabPool pool(424);
    std::vector<Live> live;
    for (int i = 0; i < 10; ++i) {
        live.push_back({pool.allocate(), static_cast<unsigned char>(i + 1)});
        fill(pool, live.back());
    }
    void* middle = live[4].slot;
    pool.release(middle);
    live.erase(live.begin() + 4);
    void* again = pool.allocate();
    EXPECT_EQ(again, middle);
    live.push_back({again, 0xEE});
    fill(pool, live.back());
    for (const Live& l : live) EXPECT_TRUE(intact(pool, l));
    for (const Live& l : live) pool.release(l.slot);
    EXPECT_EQ(pool.slabCount(), 0u);
}

// Rows come and go in any order (a delete of every other row, expiry of the oldest, a reload):
// a long random mix never hands out a slot twice, never changes a live one, and ends holding nothing.
TEST(SlabPool, ARandomMixOfMakingAndGivingBackKeepsEverySlotItsOwn) {
    SlabPool pool(424);
    std::mt19937 random(15);
    std::vector<Live> live;
    std::set<std::uintptr_t> given;
    unsigned char mark = 1;
    for (int step = 0; step < 20000; ++step) {
        const bool make = live.empty() || (random() % 100) < (live.size() < 500 ? 60u : 40u);
        if (make) {
            Live l{pool.allocate(), mark};
            mark = static_cast<unsigned char>(mark % 250 + 1);
            ASSERT_TRUE(given.insert(at(l.slot)).second) << "slot handed out twice at step " << step;
            fill(pool, l);
            live.push_back(l);
        } else {
            const std::size_t i = random() % live.size();
            ASSERT_TRUE(intact(pool, live[i])) << "step " << step;
            given.erase(at(live[i].slot));
            pool.release(live[i].slot);
            live[i] = live.back();
            live.pop_back();
        }
        ASSERT_EQ(pool.liveCount(), live.size());
        ASSERT_LE(pool.slabCount(), live.size());
    }
    for (const Live& l : live) {
        EXPECT_TRUE(intact(pool, l));
        pool.release(l.slot);
    }
    EXPECT_EQ(pool.slabCount(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
// A use of a row after it went is reported as for the heap's own blocks.
TEST(SlabPool, ASlotNotGivenOutIsPoisoned) {
    SlabPool pool(424);
    void* kept = pool.allocate();
    void* gone = pool.allocate();
    EXPECT_FALSE(__asan_address_is_poisoned(gone));
    pool.release(gone);
    EXPECT_TRUE(__asan_address_is_poisoned(gone));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(kept) + 2 * pool.slotSize()));
    EXPECT_FALSE(__asan_address_is_poisoned(static_cast<char*>(kept) + pool.slotSize() - 1));
    pool.release(kept);
}
#endif

}  // namespace
