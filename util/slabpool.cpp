/*
 * Hands out fixed-size slots from blocks aligned to their own size, each starting with a Slab
 * record. allocate takes from the first slab on the m_partial list; a full slab leaves that list
 * and is then reached only through the addresses of its slots. release finds the slab by masking
 * the address, relists it if it was full and frees it once empty. One spin lock guards the list,
 * the records and the counts.
 */
#include "util/slabpool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CH_POISON_SLOTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CH_POISON_SLOTS 1
#endif
#endif
#if defined(CH_POISON_SLOTS)
#include <sanitizer/asan_interface.h>
// A slot not given out is poisoned: a use of an object after it went is reported as it is for
// the heap's own blocks.
#define CH_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define CH_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define CH_POISON(address, size) ((void)(address), (void)(size))
#define CH_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace varnel {

struct SlabPool::Slab {
    std::uint64_t free = 0;  // bit i: slot i is free
    std::size_t live = 0;
    Slab* prev = nullptr;  // in the pool's list of slabs with a free slot
    Slab* next = nullptr;
    bool listed = false;
};

void SlabPool::lock() const {
    // Waiters spin on a plain read and retry the exchange only once the flag looks clear, which
    // keeps the cache line from bouncing between cores.
    while (m_lock.test_and_set(std::memory_order_acquire))
        while (m_lock.test(std::memory_order_relaxed)) {
        }
}

void SlabPool::unlock() const { m_lock.clear(std::memory_order_release); }

void SlabPool::list(Slab* slab) {
    slab->prev = nullptr;
    slab->next = m_partial;
    if (m_partial) m_partial->prev = slab;
    m_partial = slab;
    slab->listed = true;
}

void SlabPool::unlist(Slab* slab) {
    if (slab->prev) slab->prev->next = slab->next;
    else m_partial = slab->next;
    if (slab->next) slab->next->prev = slab->prev;
    slab->prev = slab->next = nullptr;
    slab->listed = false;
}

// Called with the lock held. If operator new throws, no pool state has changed yet.
SlabPool::Slab* SlabPool::newSlab() {
    static_assert(sizeof(Slab) <= kHeader);
    void* block = ::operator new(m_slabBytes, std::align_val_t{m_slabBytes});
    auto* slab = new (block) Slab;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case. With 31 slots the mask
    // is bits 0 to 30.
    slab->free = m_slotsPerSlab == kMostSlots ? ~std::uint64_t{0} : (std::uint64_t{1} << m_slotsPerSlab) - 1;
    CH_POISON(static_cast<char*>(block) + kHeader, m_slotsPerSlab * m_slotSize);
    ++m_slabs;
    return slab;
}

void* SlabPool::allocate() {
    lock();
    Slab* slab = m_partial;
    if (!slab) {
        try {
            slab = newSlab();
        } catch (...) {
            unlock();
            throw;
        }
        list(slab);
    }
    // The lowest free slot: a slab fills from its start, as objects are made.
    const auto index = static_cast<std::size_t>(std::countr_zero(slab->free));
    // Clears the lowest set bit, the one index names: 1100 in binary gives index 2 and leaves
    // 1000.
    slab->free &= slab->free - 1;
    ++slab->live;
    ++m_live;
    if (slab->free == 0) unlist(slab);
    unlock();
    void* slot = reinterpret_cast<char*>(slab) + kHeader + index * m_slotSize;
    CH_UNPOISON(slot, m_slotSize);
    return slot;
}

void SlabPool::release(void* slot) noexcept {
    if (!slot) return;
    const auto address = reinterpret_cast<std::uintptr_t>(slot);
    // With 16 KiB slabs and 128-byte slots, address 0x20140 masks to 0x20000, and (0x140 - 0x40) /
    // 0x80 gives index 2.
    auto* slab = reinterpret_cast<Slab*>(address & ~(static_cast<std::uintptr_t>(m_slabBytes) - 1));
    const std::size_t index = (address - reinterpret_cast<std::uintptr_t>(slab) - kHeader) / m_slotSize;
    // Must come before the free bit is set: after that another thread may get the slot, and
    // poisoning would hit its live object.
    CH_POISON(slot, m_slotSize);
    lock();
    slab->free |= std::uint64_t{1} << index;
    --slab->live;
    --m_live;
    bool emptied = false;
    if (slab->live == 0) {
        // A slab with a single slot was full until now, so it is not on the list.
        if (slab->listed) unlist(slab);
        --m_slabs;
        emptied = true;
    } else if (!slab->listed) {
        list(slab);
    }
    unlock();
    // Off the list and with no live slots, the slab is out of reach of other threads, so it can be
    // freed without the lock.
    if (emptied) {
        CH_UNPOISON(reinterpret_cast<char*>(slab) + kHeader, m_slotsPerSlab * m_slotSize);
        slab->~Slab();
        ::operator delete(static_cast<void*>(slab), std::align_val_t{m_slabBytes});
    }
}

std::size_t SlabPool::slabCount() const {
    lock();
    const std::size_t n = m_slabs;
    unlock();
    return n;
}

std::size_t SlabPool::liveCount() const {
    lock();
    const std::size_t n = m_live;
    unlock();
    return n;
}

}  // namespace varnel
