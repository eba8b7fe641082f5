// Objects of one size side by side in memory. Made one after the other, they lie one after the
// other, so a walk over them in that order reads neighbouring lines of a few pages instead of one
// line on each of as many pages as there are objects. Slots sit in slabs of up to 64; a slab goes
// back to the heap as soon as its last slot is given back, so nothing is held once every object
// has gone. A pool is constant-initialised and needs no destructor: it may be a namespace-scope
// object that objects destroyed at any time can still reach. Any thread (a short spin lock).
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace varnel {

class SlabPool {
public:
    // `objectSize`: the size of every object; slots are aligned to 64 bytes (a cache line).
    explicit constexpr SlabPool(std::size_t objectSize)
        : m_slotSize(slotSizeFor(objectSize)),
          m_slabBytes(slabBytesFor(m_slotSize)),
          m_slotsPerSlab(slotsFor(m_slotSize, m_slabBytes)) {}
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;

    // A slot for one object; throws std::bad_alloc as operator new does.
    void* allocate();
    // Gives back a slot allocate gave (null: nothing).
    void release(void* slot) noexcept;

    std::size_t slotSize() const { return m_slotSize; }
    std::size_t slotsPerSlab() const { return m_slotsPerSlab; }
    std::size_t slabCount() const;  // slabs held now
    std::size_t liveCount() const;  // slots given out and not yet back

private:
    struct Slab;
    static constexpr std::size_t kLine = 64;
    static constexpr std::size_t kHeader = kLine;  // the slab's own record, before its first slot
    static constexpr std::size_t kMostSlots = 64;  // one bit each

    static constexpr std::size_t slotSizeFor(std::size_t objectSize) {
        return objectSize == 0 ? kLine : (objectSize + kLine - 1) / kLine * kLine;
    }
    // A power of two, so that a slot's slab is found from its address; 4 to 64 KiB unless one slot
    // needs more.
    static constexpr std::size_t slabBytesFor(std::size_t slot) {
        std::size_t bytes = std::bit_ceil(kHeader + kMostSlots * slot);
        if (bytes > 65536) bytes = 65536;
        if (bytes < 4096) bytes = 4096;
        if (kHeader + slot > bytes) bytes = std::bit_ceil(kHeader + slot);
        return bytes;
    }
    static constexpr std::size_t slotsFor(std::size_t slot, std::size_t bytes) {
        const std::size_t fit = (bytes - kHeader) / slot;
        return fit < kMostSlots ? fit : kMostSlots;
    }

    Slab* newSlab();
    void list(Slab* slab);
    void unlist(Slab* slab);
    void lock() const;
    void unlock() const;

    std::size_t m_slotSize;
    std::size_t m_slabBytes;
    std::size_t m_slotsPerSlab;
    mutable std::atomic_flag m_lock;  // starts clear
    Slab* m_partial = nullptr;        // slabs with a free slot, the one that last got one first
    std::size_t m_slabs = 0;
    std::size_t m_live = 0;
};

}  // namespace varnel
