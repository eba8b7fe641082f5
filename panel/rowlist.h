// The panel's rows in list order, found by record id. Kept in blocks of a bounded size with an id
// index to each row's block, so that finding a row, its position in the list, inserting at a
// position and removing one cost about the square root of the list's length at most, whatever
// the length: a long list's changes stay proportional to what changed. UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "win/win.h"

class OrlimCallHistoryItem;

// A hint that `address` is about to be read; no effect where the compiler has none.
inline void prefetchForRead(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 0, 3);
    // To the optimiser a prefetch does nothing: a function (a lambda) whose only effect it is has
    // its calls dropped, and with them the prefetch. An empty statement it must keep holds it there.
    __asm__ __volatile__("" : : "r"(address));
#else
    (void)address;
#endif
}

class RowList {
public:
    // What a pass over the rows reads of each, kept here so that a row it leaves as it is costs
    // neither its object nor its record nor its window.
    struct Slot {
        HWND window = nullptr;
        OrlimCallHistoryItem* row = nullptr;
        // The row's start time: the earliest of them is known without a walk.
        std::int64_t start = 0;
        std::int32_t id = 0;
        // Of the row's record, which never changes under a row (a changed record gets a new row):
        // what the kind and line filters look at.
        std::int32_t callType = 0;
        std::uint32_t lineId = 0;
        // The refresh stamp of the panel when the row was last refreshed; 0 for never.
        std::uint32_t refreshed = 0;
        bool hasRecord = false;
        bool hidden = false;  // the record's hidden flag
        // Whether the row's window is shown: the panel alone shows and hides rows.
        bool shown = false;
        // Added since the last filter pass: the next pass with unchanged filters looks at it.
        bool unfiltered = false;
    };
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    RowList() = default;
    RowList(const RowList&) = delete;
    RowList& operator=(const RowList&) = delete;

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    void clear();

    // The slot of the row whose record has `id`, or null.
    Slot* find(std::int32_t id);
    const Slot* find(std::int32_t id) const;
    // How many slots come before the one of `id`; npos when there is none.
    std::size_t positionOf(std::int32_t id) const;
    // Inserts at `position` (at the end when past it). `slot.id` must not be held yet.
    void insert(std::size_t position, const Slot& slot);
    // Removes the slot of `id` and hands it out; false when there is none.
    bool take(std::int32_t id, Slot& out, std::size_t* position = nullptr);
    // The slot at `position`, or null past the end.
    const Slot* at(std::size_t position) const;
    // The earliest start time of the slots; false when there are none.
    bool earliestStart(std::int64_t& start) const;

    // Every slot in list order; `f` may change the slot's flags but not add or remove slots.
    template <class F>
    void forEach(F&& f) {
        for (const auto& block : m_blocks)
            for (Slot& slot : block->slots) f(slot);
    }
    template <class F>
    void forEach(F&& f) const {
        for (const auto& block : m_blocks)
            for (const Slot& slot : block->slots) f(slot);
    }
    // Memory a pass will read for a slot: the first and the last byte of an object (null: none).
    struct Wanted {
        const void* first = nullptr;
        const void* last = nullptr;
    };
    // As forEach, and before `f` sees a slot, `ahead` sees the one `distance` places further on
    // (the last `distance` slots have none) and names the memory the pass will read for it: that
    // memory is asked for in time. A distance of 0 looks at nothing ahead.
    template <class F, class A>
    void forEachLookingAhead(std::size_t distance, F&& f, A&& ahead) {
        if (distance == 0) {
            for (const auto& b : m_blocks)
                for (Slot& slot : b->slots) f(slot);
            return;
        }
        std::size_t block = 0, index = 0;
        auto step = [&]() -> const Slot* {
            while (block < m_blocks.size() && index >= m_blocks[block]->slots.size()) {
                ++block;
                index = 0;
            }
            return block < m_blocks.size() ? &m_blocks[block]->slots[index++] : nullptr;
        };
        auto look = [&](const Slot* s) {
            if (!s) return;
            const Wanted wanted = ahead(*s);
            if (wanted.first) prefetchForRead(wanted.first);
            if (wanted.last) prefetchForRead(wanted.last);
        };
        for (std::size_t k = 0; k < distance; ++k) look(step());
        for (const auto& b : m_blocks)
            for (Slot& slot : b->slots) {
                look(step());
                f(slot);
            }
    }
    // As forEach, until `f` returns false.
    template <class F>
    void forEachWhile(F&& f) {
        for (const auto& block : m_blocks)
            for (Slot& slot : block->slots)
                if (!f(slot)) return;
    }

private:
    struct Block {
        std::vector<Slot> slots;
        std::size_t index = 0;  // in m_blocks
        std::int64_t earliest = 0;  // of the slots' start times, while there are slots
        void findEarliest();
    };
    static constexpr std::size_t kMaxBlock = 128;

    std::size_t firstPositionOf(std::size_t blockIndex) const;
    static std::size_t indexIn(const Block& block, std::int32_t id);
    void renumberFrom(std::size_t blockIndex);
    static std::unique_ptr<Block> newBlock();

    std::vector<std::unique_ptr<Block>> m_blocks;
    // The blocks' sizes, in one array: a position is a sum over it.
    std::vector<std::uint32_t> m_sizes;
    std::unordered_map<std::int32_t, Block*> m_blockOf;
    std::size_t m_count = 0;
};
