// The scroll box's scroll bar as its frame draws it, and fitting the module's windows into the
// client's host windows.
#include <algorithm>

#include "client/lum/toolkit.h"
#include "client/lum/windowtree.h"
#include "lum/lumwindow.h"

namespace client::lum {
namespace {

// A missing attribute and one whose text does not parse both give `fallback`, so callers can't
// tell the two apart.
float numberAttr(const Entry& entry, const char* name, float fallback) {
    const std::wstring* v = entry.find(internAttr(name));
    auto n = v ? parseNumber(*v) : std::nullopt;
    return n ? static_cast<float>(*n) : fallback;
}

UINT pictureAttr(const Entry& entry, const char* name) {
    const std::wstring* v = entry.find(internAttr(name));
    auto n = v ? parsePicture(*v) : std::nullopt;
    return n ? *n : 0;
}

}  // namespace

// Gives nothing unless the box's `Frame` attribute holds the number of an entry in the Frame
// section of the same model.
std::optional<ScrollBar> scrollBar(HWND scrollBox) {
    Window* w = win(scrollBox);
    if (!w || w->cls != WindowClass::ScrollBox || !w->entry || !modelOf(*w)) return std::nullopt;
    flushListMetrics();
    const std::wstring* frameRef = w->entry->find(attr::Frame);
    auto frameId = frameRef ? parseNumber(*frameRef) : std::nullopt;
    const Entry* frame = frameId ? modelOf(*w)->find(static_cast<std::uint32_t>(*frameId)) : nullptr;
    if (!frame || frame->section != Section::Frame) return std::nullopt;
    const float width = numberAttr(*frame, "SBWidth", 0);
    const float content = w->extra ? w->extra->contentHeight : 0;
    // Content that just fits shows no bar either. This test also keeps `range` below above zero,
    // and that is the divisor for the thumb's place.
    if (width <= 0 || w->h <= 0 || content <= w->h) return std::nullopt;

    ScrollBar s;
    RECTF box{};
    lumGetWindowRect(scrollBox, &box);
    lumClientToScreen(scrollBox, &box);
    s.bar = {box.right - width, box.top, box.right, box.bottom};
    // Each button gets at most half the height, so the track between them can shrink to nothing
    // but never turns negative.
    s.buttonHeight = std::clamp(numberAttr(*frame, "SBButtonHeight", 0), 0.0f, w->h / 2);
    s.picture = pictureAttr(*frame, "SBBk");
    if (const Entry* pic = s.picture ? modelOf(*w)->find(s.picture) : nullptr) {
        s.arrowHeight = numberAttr(*pic, "ButtonHeight", 0);
        s.thumbTop = numberAttr(*pic, "ThumbTop", 0);
        s.thumbBottom = numberAttr(*pic, "ThumbBottom", 0);
    }
    // Frame 3 of the picture strip is the disabled one, counting normal, hover and pressed as 0 to
    // 2.
    if (w->style & WS_DISABLED) s.state = 3;
    // The thumb is to the track as the view is to the content, never shorter than the frame allows.
    const float trackTop = s.bar.top + s.buttonHeight, track = w->h - 2 * s.buttonHeight;
    // A box 200 high with 20-high buttons and content of 800 has a track of 160 and a thumb of 160
    // * 200 / 800 = 40; an SBThumbMin of 50 raises it to 50. The inner `min` keeps the lower bound
    // from passing the upper one, which `std::clamp` requires.
    const float length = std::clamp(track * w->h / content, std::min(track, numberAttr(*frame, "SBThumbMin", 0)), track);
    const float range = content - w->h;
    // A scroll position outside the range would push the thumb off the track. With the numbers
    // above, position 300 of range 600 puts the thumb (160 - 50) / 2 = 55 below the track's top.
    const float position = std::clamp(w->extra ? w->extra->scrollPos : 0.0f, 0.0f, range);
    const float top = trackTop + (track - length) * position / range;
    s.thumb = {s.bar.left, top, s.bar.right, top + length};
    return s;
}

void fitToHost(HWND host) {
    Window* h = win(host);
    if (!h || !h->native || h->entry) return;
    // Handles are gathered first and looked up again in the second loop, so a child that goes away
    // while an earlier one is resized is skipped.
    std::vector<HWND> children;
    forEachChild(*h, [&](Window& c) {
        if (!c.native && !c.popup) children.push_back(c.handle);
    });
    for (HWND child : children)
        if (Window* c = win(child))
            lumSetWindowPos(child, nullptr, c->x, c->y, std::max(0.0f, h->w - c->x), std::max(0.0f, h->h - c->y),
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace client::lum
