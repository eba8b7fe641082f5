/*
 * Turns a scroll position into the range of rows in view and reports how it differs from the range
 * of the previous call, kept as first row and one past the last.
 */
#include "pluginutils/rosterpresencesubscriber.h"

#include <algorithm>
#include <cmath>

void RosterPresenceSubscriber::calculateVisibleContacts(int rowHeight, float position, float visibleHeight,
                                                        int itemCount, std::set<std::int32_t>& entered,
                                                        std::set<std::int32_t>& left) {
    std::int32_t first = 0;
    std::int32_t end = 0;
    if (rowHeight > 0 && itemCount > 0 && visibleHeight > 0) {
        const float top = std::max(0.0f, position);
        first = std::clamp(static_cast<std::int32_t>(std::floor(top / rowHeight)), 0, itemCount);
        // Partly visible rows count: row height 20, position 30 and visible height 45 give 1 to 4,
        // so rows 1, 2 and 3.
        end = std::clamp(static_cast<std::int32_t>(std::ceil((top + visibleHeight) / rowHeight)), first, itemCount);
    }
    for (std::int32_t i = first; i < end; ++i)
        if (i < m_first || i >= m_end) entered.insert(i);
    for (std::int32_t i = m_first; i < m_end; ++i)
        if (i < first || i >= end) left.insert(i);
    m_first = first;
    m_end = end;
}

// Reports no row as left; the next calculation reports every visible row as entered.
void RosterPresenceSubscriber::resetToDefault() {
    m_first = 0;
    m_end = 0;
}
