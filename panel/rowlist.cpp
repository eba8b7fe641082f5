#include "panel/rowlist.h"

#include <algorithm>
#include <numeric>

void RowList::clear() {
    m_blocks.clear();
    m_sizes.clear();
    // Swapped out rather than cleared: a cleared map keeps (and on every later clear wipes) the
    // buckets of the longest list it held.
    std::unordered_map<std::int32_t, Block*>().swap(m_blockOf);
    m_count = 0;
}

std::unique_ptr<RowList::Block> RowList::newBlock() {
    auto block = std::make_unique<Block>();
    // A block never grows past one more than its bound: room for that, once.
    block->slots.reserve(kMaxBlock + 1);
    return block;
}

void RowList::Block::findEarliest() {
    if (slots.empty()) return;
    earliest = slots.front().start;
    for (const Slot& slot : slots) earliest = std::min(earliest, slot.start);
}

bool RowList::earliestStart(std::int64_t& start) const {
    if (m_count == 0) return false;
    bool any = false;
    for (const auto& block : m_blocks)
        if (!block->slots.empty() && (!any || block->earliest < start)) {
            start = block->earliest;
            any = true;
        }
    return any;
}

std::size_t RowList::indexIn(const Block& block, std::int32_t id) {
    for (std::size_t i = 0; i < block.slots.size(); ++i)
        if (block.slots[i].id == id) return i;
    return npos;
}

std::size_t RowList::firstPositionOf(std::size_t blockIndex) const {
    return std::accumulate(m_sizes.begin(), m_sizes.begin() + static_cast<std::ptrdiff_t>(blockIndex), std::size_t{0});
}

void RowList::renumberFrom(std::size_t blockIndex) {
    for (std::size_t i = blockIndex; i < m_blocks.size(); ++i) m_blocks[i]->index = i;
}

RowList::Slot* RowList::find(std::int32_t id) {
    auto found = m_blockOf.find(id);
    if (found == m_blockOf.end()) return nullptr;
    const std::size_t i = indexIn(*found->second, id);
    return i == npos ? nullptr : &found->second->slots[i];
}

const RowList::Slot* RowList::find(std::int32_t id) const { return const_cast<RowList*>(this)->find(id); }

std::size_t RowList::positionOf(std::int32_t id) const {
    auto found = m_blockOf.find(id);
    if (found == m_blockOf.end()) return npos;
    const std::size_t i = indexIn(*found->second, id);
    return i == npos ? npos : firstPositionOf(found->second->index) + i;
}

void RowList::insert(std::size_t position, const Slot& slot) {
    position = std::min(position, m_count);
    // The block that holds `position`: the first for the top, the last for the end (both without a
    // walk: rows come on top, and a first load comes at the end); a position at a block's end
    // belongs to that block.
    std::size_t b = 0;
    std::size_t offset = position;
    if (m_blocks.empty()) {
        m_blocks.push_back(newBlock());
        m_sizes.push_back(0);
    } else if (position == m_count) {
        b = m_blocks.size() - 1;
        offset = m_sizes[b];
    } else {
        while (offset > m_sizes[b]) offset -= m_sizes[b++];
    }
    // A full block at either end of the list gets a new neighbour rather than a split, so that
    // rows added at the ends leave full blocks behind.
    if (m_sizes[b] >= kMaxBlock && ((b == 0 && offset == 0) || (b + 1 == m_blocks.size() && offset == m_sizes[b]))) {
        const std::size_t at = offset == 0 ? b : b + 1;
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(at), newBlock());
        m_sizes.insert(m_sizes.begin() + static_cast<std::ptrdiff_t>(at), 0);
        renumberFrom(at);
        b = at;
        offset = 0;
    }
    Block* block = m_blocks[b].get();
    block->slots.insert(block->slots.begin() + static_cast<std::ptrdiff_t>(offset), slot);
    block->earliest = block->slots.size() == 1 ? slot.start : std::min(block->earliest, slot.start);
    ++m_sizes[b];
    ++m_count;
    m_blockOf[slot.id] = block;
    if (block->slots.size() <= kMaxBlock) return;
    // Split in halves: the second half moves to a new block after this one.
    auto next = newBlock();
    const std::size_t half = block->slots.size() / 2;
    next->slots.assign(block->slots.begin() + static_cast<std::ptrdiff_t>(half), block->slots.end());
    block->slots.erase(block->slots.begin() + static_cast<std::ptrdiff_t>(half), block->slots.end());
    for (const Slot& moved : next->slots) m_blockOf[moved.id] = next.get();
    block->findEarliest();
    next->findEarliest();
    m_sizes[b] = static_cast<std::uint32_t>(block->slots.size());
    m_sizes.insert(m_sizes.begin() + static_cast<std::ptrdiff_t>(b + 1), static_cast<std::uint32_t>(next->slots.size()));
    m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(next));
    renumberFrom(b + 1);
}

bool RowList::take(std::int32_t id, Slot& out, std::size_t* position) {
    auto found = m_blockOf.find(id);
    if (found == m_blockOf.end()) return false;
    Block* block = found->second;
    const std::size_t i = indexIn(*block, id);
    if (i == npos) return false;
    if (position) *position = firstPositionOf(block->index) + i;
    out = block->slots[i];
    block->slots.erase(block->slots.begin() + static_cast<std::ptrdiff_t>(i));
    if (out.start == block->earliest) block->findEarliest();
    m_blockOf.erase(found);
    --m_count;
    const std::size_t b = block->index;
    --m_sizes[b];
    if (block->slots.empty()) {
        m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(b));
        m_sizes.erase(m_sizes.begin() + static_cast<std::ptrdiff_t>(b));
        renumberFrom(b);
    }
    return true;
}

const RowList::Slot* RowList::at(std::size_t position) const {
    if (position >= m_count) return nullptr;
    std::size_t b = 0;
    while (position >= m_sizes[b]) position -= m_sizes[b++];
    return &m_blocks[b]->slots[position];
}
