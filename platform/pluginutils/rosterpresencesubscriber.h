// Which positions of a list of equal-height rows are on screen, and which came into or went out of
// view since the last computation. Implemented by the plug-in utilities; UI thread.
#pragma once

#include <cstdint>
#include <set>

class RosterPresenceSubscriber {
public:
    // Visible range for a scroll `position` (pixels from the top) and a viewport `visibleHeight`
    // high, over `itemCount` rows of `rowHeight`. Fills `entered` with positions now visible that
    // were not, `left` with those no longer visible, and remembers the range.
    void calculateVisibleContacts(int rowHeight, float position, float visibleHeight, int itemCount,
                                  std::set<std::int32_t>& entered, std::set<std::int32_t>& left);
    // Forgets the remembered range: the next computation reports every visible position as entered.
    void resetToDefault();

    std::int32_t first() const { return m_first; }
    std::int32_t end() const { return m_end; }  // exclusive

private:
    std::int32_t m_first = 0;
    std::int32_t m_end = 0;
};
