/*
 * Wraps a critical section, which its owning thread may enter again if it leaves as often. If the
 * allocation fails, lock and unlock do nothing.
 */
#include "util/mutex.h"

#include <cstdio>
#include <new>

namespace varnel {

Mutex::Mutex() : m_section(new (std::nothrow) CRITICAL_SECTION) {
    if (!m_section) {
        std::fprintf(stderr, "Error in Mutex::Mutex(): could not allocate memory\n");
        return;
    }
    InitializeCriticalSection(m_section);
}

Mutex::~Mutex() {
    if (!m_section) return;
    DeleteCriticalSection(m_section);
    delete m_section;
}

void Mutex::lock() {
    if (m_section) EnterCriticalSection(m_section);
}

void Mutex::unlock() {
    if (m_section) LeaveCriticalSection(m_section);
}

}  // namespace varnel
