/*
 * Redraws the client's windows as a list of drawing items and writes them to a PNG. takeSnapshot
 * chooses the root window, gives a Builder the module, origin and scale, lets it fill its scene
 * and passes that to render::writePng. Builder::window does most of the work, walking the window
 * tree and adding each window's background, paint operations, picture, text and children. The
 * order of the items matters: what must lie on top is added later, from the ground colour first to
 * an open drop-down last. The Builder has to live until writePng returns, since the items point
 * into pictures it keeps.
 */
#include "client/sim/snapshot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "client/lum/toolkit.h"
#include "client/sim/runner.h"
#include "lum/lumapp.h"
#include "lum/lumcontrols.h"
#include "lum/lumtext.h"
#include "lum/skincolorutils.h"
#include "orlimutils/stringutils.h"
#include "resources/ids.h"

namespace chsim {
namespace {

using client::lum::Entry;
using client::lum::WindowInfo;

// A drop-down button's arrow sits in a span this wide, this far after the end of its text.
constexpr double kArrowGap = 4;
constexpr double kArrowSpan = 10;
// Between a drop-down item's frame and its text.
constexpr double kItemTextGap = 2;
// The hub's strip of tabs: its colours, the height of one tab, its icon (the module's tab icon).
constexpr std::uint32_t kStripColor = 0xFFF0F1F2;
constexpr std::uint32_t kStripEdge = 0xFFDCDEE0;
constexpr std::uint32_t kStripText = 0xFF535759;
constexpr std::uint32_t kBadgeColor = 0xFFC4314B;
constexpr double kStripTabHeight = 48;
constexpr double kStripIcon = 24;
constexpr UINT kTabIcon = res::kPicTabIcon;
constexpr std::uint32_t kCueTextColor = 0xFF808080;
// Only the top byte is set: 0x99 of 0xFF makes the veil 60 percent opaque. The colour bits are
// joined in where it is used.
constexpr std::uint32_t kDisabledVeilAlpha = 0x99000000u;

// Gathers the scene. The module, resources, origin and pixelsPerUnit must be set before the first
// drawing call, because place and the picture loading depend on them.
struct Builder {
    HINSTANCE module = nullptr;
    std::shared_ptr<const client::lum::ResourceModel> resources;

    // Null when no resources are loaded, or the window has no object id or no entry; callers then
    // fall back to zero padding or a plain frame.
    const client::lum::Entry* entry(const WindowInfo& info) const {
        return resources && info.objectId ? resources->find(info.objectId) : nullptr;
    }
    render::Scene scene;
    std::vector<LumPicture> keep;  // the pictures' bytes must outlive the drawing
    double originX = 0, originY = 0;  // screen pixels
    double pixelsPerUnit = 1;         // the area's DPI / 96

    // The scene is drawn in toolkit units, where the windows paint, texts measure and pictures
    // are sized; the screen is in pixels.
    render::Rect place(const RECTF& screen) const {
        // At 144 DPI pixelsPerUnit is 1.5, so with originX 300 a window from pixel 450 to 600 gets
        // x 100 and width 100.
        return {(screen.left - originX) / pixelsPerUnit, (screen.top - originY) / pixelsPerUnit,
                (screen.right - screen.left) / pixelsPerUnit, (screen.bottom - screen.top) / pixelsPerUnit};
    }

    // An empty first argument means "not clipped yet" and yields the second unchanged. Rectangles
    // that do not meet give a size of zero, not a negative one: 0 to 10 against 20 to 25 gives x
    // 20, width 0. That is still a clip, unlike nullopt.
    static std::optional<render::Rect> intersect(const std::optional<render::Rect>& a, const render::Rect& b) {
        if (!a) return b;
        double x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
        double x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
        return render::Rect{x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    }

    // Adds one item from a plain colour, a decoded bitmap or encoded file bytes, and returns null
    // for a picture that is not there. The returned pointer leads into scene.items and is good
    // only until the next item is added, because the vector may move its contents.
    render::Item* picture(const LumPicture& p, const render::Rect& r, int frame, const std::optional<render::Rect>& clip) {
        if (!p) return nullptr;
        keep.push_back(p);
        render::Item item;
        item.rect = r;
        item.clip = clip;
        if (p->isColor) {
            item.kind = render::Item::Kind::Fill;
            item.color = p->color;
        } else if (p->bitmap) {
            item.kind = render::Item::Kind::Picture;
            item.picture.pixels = p->bitmap->pixels.data();
            item.picture.pixelWidth = p->bitmap->width;
            item.picture.pixelHeight = p->bitmap->height;
        } else {
            item.kind = render::Item::Kind::Picture;
            item.picture.data = p->data;
            item.picture.size = p->size;
            item.picture.fileName = orlim::toNarrowString(p->fileName);
            item.picture.frameCount = static_cast<int>(p->frameCount);
            // The frame is a button or item state, which means nothing to a picture with a single
            // frame; that one uses frame 0 even when the state is 3.
            item.picture.frame = static_cast<int>(p->frameCount) > 1 ? frame : 0;
            item.picture.sliceLeft = p->nineGrid.left;
            item.picture.sliceTop = p->nineGrid.top;
            item.picture.sliceRight = p->nineGrid.right;
            item.picture.sliceBottom = p->nineGrid.bottom;
        }
        scene.items.push_back(item);
        return &scene.items.back();
    }

    // The hub's strip of tabs left of the tab area: each tab's icon (the module's picture, the frame
    // of its state), its title and its badge count, the selected tab marked.
    void tabStrip(Runner& runner, const render::Rect& strip) {
        render::Item back;
        back.kind = render::Item::Kind::Fill;
        back.rect = strip;
        back.color = kStripColor;
        scene.items.push_back(back);
        render::Item edge;
        edge.kind = render::Item::Kind::Line;
        // A vertical line is a rectangle of zero width. It lies half a unit inside the right edge:
        // a strip of width 68 at 0 has it at 67.5.
        edge.rect = {strip.x + strip.w - 0.5, strip.y, 0, strip.h};
        edge.color = kStripEdge;
        scene.items.push_back(edge);
        CLumApp* app = CLumApp::GetCurrentSession();
        double top = strip.y + 8;
        auto tabs = runner.client().host().tabHost.tabs();
        for (const auto& tab : tabs) {
            // A lone tab is drawn as selected; with two or more, none gets the mark or the
            // selected icon frame.
            const bool selected = tabs.size() == 1;
            if (selected) {
                render::Item mark;
                mark.kind = render::Item::Kind::Fill;
                mark.rect = {strip.x, top, 3, kStripTabHeight};
                mark.color = SkinColorUtils::GetThemeSkinColor(20);
                scene.items.push_back(mark);
            }
            const render::Rect icon{strip.x + (strip.w - kStripIcon) / 2, top + 6, kStripIcon, kStripIcon};
            // Loaded for 96 DPI whatever the area's DPI is, unlike the windows' own pictures. If
            // loading gives nothing, the title and badge are still drawn.
            if (app) picture(app->LoadPicture(module, kTabIcon, 96), icon, selected ? 5 : 0, strip);
            stripText(tab.title, {strip.x, icon.y + icon.h + 2, strip.w, 14}, 10, kStripText);
            if (tab.badgeCount > 0) {
                const std::string count = tab.badgeCount > 99 ? "99+" : std::to_string(tab.badgeCount);
                // The badge grows with its text but is at least 16 wide, its height: a text 6 wide
                // gives 16, one 18 wide gives 26. Digits and "+" are ASCII, so widening them
                // character by character is exact.
                const double w = std::max<double>(16.0, gxTextCreate(LumFont{L"", 10}, std::wstring(count.begin(), count.end()),
                                                             DT_SINGLELINE).GetWidth() + 8.0);
                render::Item badge;
                badge.kind = render::Item::Kind::Fill;
                // Overlaps the icon's upper right corner, starting 6 units before its right edge
                // and 6 above its top.
                badge.rect = {icon.x + icon.w - 6, icon.y - 6, w, 16};
                badge.color = kBadgeColor;
                scene.items.push_back(badge);
                stripText(count, badge.rect, 10, 0xFFFFFFFF);
            }
            // Leaves 8 units between tabs, so they start 8, 64 and 120 units below the strip's
            // top.
            top += kStripTabHeight + 8;
        }
    }

    // Puts one centred line into the rectangle, asking for an ellipsis at the end if it does not
    // fit. No clip is set.
    void stripText(const std::string& utf8, const render::Rect& r, double size, std::uint32_t color) {
        render::Item item;
        item.kind = render::Item::Kind::Text;
        item.rect = r;
        item.text.utf8 = utf8;
        item.text.pixelSize = size;
        item.text.color = color;
        item.text.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
        scene.items.push_back(item);
    }

    // A drop-down: its frame's outer picture (a nine-grid box with its shadow), then its windows.
    void popup(const WindowInfo& info, const render::Rect& canvas) {
        const render::Rect r = place(info.screenRect);
        CLumApp* app = CLumApp::GetCurrentSession();
        UINT outer = 0;
        // Follows a chain through the resources: the drop-down's entry names a frame by number,
        // the frame's entry has an OutterBk, and that names the picture. A break at any link
        // leaves outer at 0, which leads to the plain box below.
        if (const Entry* e = entry(info); e && resources) {
            const std::wstring* ref = e->find(client::lum::attr::Frame);
            auto id = ref ? client::lum::parseNumber(*ref) : std::nullopt;
            const Entry* frame = id ? resources->find(static_cast<std::uint32_t>(*id)) : nullptr;
            const std::wstring* bk = frame ? frame->find(client::lum::internAttr("OutterBk")) : nullptr;
            auto pic = bk ? client::lum::parsePicture(*bk) : std::nullopt;
            outer = pic ? *pic : 0;
        }
        LumPicture framePicture = outer && app ? app->LoadPicture(module, outer, info.dpi) : nullptr;
        if (framePicture) {
            picture(framePicture, r, 0, canvas);
        } else {
            // Without a frame picture, a box in the ground's colour would not stand out from what
            // is behind it, so an outline is added.
            render::Item back;
            back.kind = render::Item::Kind::Fill;
            back.rect = r;
            back.color = SkinColorUtils::GetThemeSkinColor(0);
            back.clip = canvas;
            scene.items.push_back(back);
            render::Item edge;
            edge.kind = render::Item::Kind::Outline;
            edge.rect = r;
            edge.color = 0xFFC8C8C8;
            edge.clip = canvas;
            scene.items.push_back(edge);
        }
        // Passed as a root, so that the drop-down itself gets no focus outline; its items still
        // can.
        window(info.handle, canvas, true);
    }

    // The scroll box's scroll bar over its right edge: arrows when the frame has them, the thumb.
    void scrollBar(HWND box, UINT dpi, const std::optional<render::Rect>& clip) {
        auto bar = client::lum::scrollBar(box);
        CLumApp* app = CLumApp::GetCurrentSession();
        if (!bar || !bar->picture || !app) return;
        LumPicture strip = app->LoadPicture(module, bar->picture, dpi);
        // The bar's parts are cut out of one picture, which a plain colour cannot provide.
        if (!strip || strip->isColor) return;
        // Adds one part of the bar and then adjusts the item just added through its pointer, which
        // is possible only because nothing else is pushed in between.
        auto piece = [&](const RECTF& where, render::Picture::Part part) {
            render::Item* item = picture(strip, place(where), bar->state, clip);
            if (!item || item->kind != render::Item::Kind::Picture) return;
            item->picture.stacked = true;
            item->picture.part = part;
            item->picture.endHeight = bar->arrowHeight;
            // Replaces the margins that picture() took from the nine-grid. The sides are not
            // sliced, and only the thumb keeps a top and bottom margin; the two ends have none.
            item->picture.sliceLeft = item->picture.sliceRight = 0;
            item->picture.sliceTop = part == render::Picture::Part::Middle ? static_cast<int>(bar->thumbTop) : 0;
            item->picture.sliceBottom = part == render::Picture::Part::Middle ? static_cast<int>(bar->thumbBottom) : 0;
        };
        // A bar without arrows has a button height of 0 and gets only its thumb. With a height of
        // 17 on a bar from 0 to 200, the ends cover 0 to 17 and 183 to 200.
        if (bar->buttonHeight > 0) {
            piece({bar->bar.left, bar->bar.top, bar->bar.right, bar->bar.top + bar->buttonHeight},
                  render::Picture::Part::TopEnd);
            piece({bar->bar.left, bar->bar.bottom - bar->buttonHeight, bar->bar.right, bar->bar.bottom},
                  render::Picture::Part::BottomEnd);
        }
        piece(bar->thumb, render::Picture::Part::Middle);
    }

    void text(const WindowInfo& info, const render::Rect& r, const std::optional<render::Rect>& clip) {
        render::Item item;
        item.kind = render::Item::Kind::Text;
        item.rect = r;
        item.clip = clip;
        item.text.utf8 = orlim::toNarrowString(info.text);
        item.text.pixelSize = info.font.size > 0 ? info.font.size : 12;
        // A colour whose top byte is 0 is taken as plain RGB and made opaque: 0x00333333 becomes
        // 0xFF333333. One with an alpha value, such as 0x80333333, stays as it is.
        item.text.color = (info.textColor >> 24) == 0 ? (0xFF000000u | info.textColor) : info.textColor;
        // A button or menu item without a format of its own draws one line, vertically centred:
        // a button's text centred, an item's text from its left.
        UINT f = info.textFormat;
        // DT_LEFT and DT_TOP are both 0, so a format of 0 is read as "none given" and not as a
        // wish for the top left corner.
        if (f == 0 && info.kind == "pushbutton") f = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (f == 0 && info.kind == "menuitem") f = DT_VCENTER | DT_SINGLELINE;
        // A right-to-left field reads from its right edge.
        if ((info.exStyle & WS_EX_LAYOUTRTL) && !(f & DT_CENTER)) f |= DT_RIGHT;
        item.text.format = f;
        scene.items.push_back(item);
    }

    // An edit field shows its cue text while it is empty, and its caret while it has the focus.
    void editExtras(const WindowInfo& info, const render::Rect& r, const std::optional<render::Rect>& clip) {
        if (info.text.empty() && !info.prompt.empty()) {
            // Works on a copy, so the cue gets the field's font, format and reading direction
            // while the caller's info keeps its empty text.
            WindowInfo cue = info;
            cue.text = info.prompt;
            cue.textColor = kCueTextColor;
            text(cue, r, clip);
        }
        // The caret is drawn only for an empty selection, that is when both ends are equal.
        if (!info.focused || info.selStart != info.selEnd) return;
        // Keeps the position within the text. Without the clamp, a negative value would turn into
        // a huge unsigned one and put the caret after the last character.
        const auto caret = static_cast<std::size_t>(std::clamp(info.selEnd, 0, static_cast<int>(info.text.size())));
        const double before = gxTextCreate(info.font, info.text.substr(0, caret), DT_SINGLELINE).GetWidth();
        const double whole = gxTextCreate(info.font, info.text, DT_SINGLELINE).GetWidth();
        // Right-to-left text ends at the field's right edge, so it starts at that edge less its
        // whole width. With x 10, width 100, a text 40 wide and 25 of it before the caret, the
        // caret is at 95; left to right it would be at 35.
        const double x = (info.exStyle & WS_EX_LAYOUTRTL) ? r.x + r.w - whole + before : r.x + before;
        render::Item line;
        line.kind = render::Item::Kind::Line;
        // Height is 1.3 times the font size, but leaves 2 units free above and below: size 12
        // gives 15.6 in a field 30 high and 10 in one 14 high.
        line.rect = {x, r.y + 2, 0, std::max(0.0, std::min(r.h - 4, static_cast<double>(info.font.size) * 1.3))};
        line.color = (info.textColor >> 24) == 0 ? (0xFF000000u | info.textColor) : info.textColor;
        line.clip = clip;
        scene.items.push_back(line);
    }

    // Adds a window and everything below it. A hidden window returns at once, which also leaves
    // out its children, whatever their own state. The root flag marks the top of a walk and only
    // suppresses the focus outline there.
    void window(HWND handle, std::optional<render::Rect> clip, bool root) {
        auto info = client::lum::inspect(handle);
        if (!info || !info->ownVisible) return;
        render::Rect r = place(info->screenRect);
        CLumApp* app = CLumApp::GetCurrentSession();
        // Selects the frame for both the background and the foreground picture: rows go by their
        // item state, other windows by their button state.
        int frame = info->listItem ? info->itemState : info->buttonState;
        const LumPicture background = info->bkPic && app ? app->LoadPicture(module, info->bkPic, info->dpi) : nullptr;
        if (background) picture(background, r, frame, clip);
        // A window paints in its host's client coordinates (its client rectangle is its place there).
        const double hostX = r.x - info->rect.left, hostY = r.y - info->rect.top;
        for (const auto& op : client::lum::paint(handle)) {
            render::Rect at{hostX + op.rect.left, hostY + op.rect.top, op.rect.right - op.rect.left,
                            op.rect.bottom - op.rect.top};
            if (op.kind == client::lum::PaintOp::Picture) {
                // Paint operations are cut to the window as well as to the inherited clip; the
                // background and text take the inherited clip alone.
                picture(op.picture, at, 0, intersect(clip, r));
            } else {
                render::Item item;
                item.kind = op.kind == client::lum::PaintOp::Fill ? render::Item::Kind::Fill : render::Item::Kind::Line;
                item.rect = op.kind == client::lum::PaintOp::Line
                                ? render::Rect{at.x, at.y, op.rect.right - op.rect.left, op.rect.bottom - op.rect.top}
                                : at;
                item.color = op.color;
                item.clip = intersect(clip, r);
                scene.items.push_back(item);
            }
        }
        // Text inside the window's padding; a button's text starts at its text offset and its
        // picture (a drop-down arrow) follows the text, where the module anchors its drop-down.
        // A drop-down item without padding keeps its text off the edge of its background's frame.
        std::array<double, 4> inset{};
        // The order is left, top, right, bottom, and both the text rectangle and the focus outline
        // read it that way.
        if (const Entry* e = entry(*info)) inset = {e->padding[0], e->padding[1], e->padding[2], e->padding[3]};
        // With frame margins of 4 on each side, the text starts 6 units in and ends 4 before the
        // right edge. A plain colour has no frame to avoid, so it is left out.
        if (info->kind == "menuitem" && inset == std::array<double, 4>{} && background && !background->isColor)
            inset = {static_cast<double>(background->nineGrid.left) + kItemTextGap, 0,
                     static_cast<double>(background->nineGrid.right), 0};
        // Padding wider than the window gives a size of zero instead of a negative one.
        render::Rect textRect = {r.x + inset[0], r.y + inset[1], std::max(0.0, r.w - inset[0] - inset[2]),
                                 std::max(0.0, r.h - inset[1] - inset[3])};
        const bool button = info->kind == "pushbutton";
        if (info->forePic && app) {
            render::Rect fr = r;
            const bool sized = info->picSize.cx > 0 && info->picSize.cy > 0;
            // A picture with a set size is centred at that size, so 16 by 16 in a 40 by 30 window
            // sits at 12, 7. Without one it fills the whole window.
            if (sized) {
                fr = {r.x + (r.w - info->picSize.cx) / 2, r.y + (r.h - info->picSize.cy) / 2,
                      static_cast<double>(info->picSize.cx), static_cast<double>(info->picSize.cy)};
            }
            // Only the horizontal place changes; the arrow stays vertically centred. With x 100,
            // offset 8 and a text 50 wide, the anchor is 162, an arrow 8 wide starts at 163, and
            // the text gets 108 to 162.
            if (button && sized && !info->text.empty()) {
                float offset = lumButtonGetTextOffset(handle);
                float textWidth = gxTextCreate(info->font, info->text, DT_SINGLELINE).GetWidth();
                double anchor = r.x + offset + textWidth + kArrowGap;
                fr.x = anchor + (kArrowSpan - info->picSize.cx) / 2;
                textRect.x = r.x + offset;
                textRect.w = std::max(0.0, anchor - textRect.x);
            }
            picture(app->LoadPicture(module, info->forePic, info->dpi), fr, frame, clip);
        }
        // A native window that is known by no closer kind than "native" has its text left out; one
        // with another kind keeps it.
        if (!info->text.empty() && !(info->native && info->kind == "native")) text(*info, textRect, clip);
        if (info->kind == "edit") editExtras(*info, textRect, clip);
        // A disabled button shows through a veil of the background.
        if (button && !info->enabled) {
            render::Item veil;
            veil.kind = render::Item::Kind::Fill;
            veil.rect = r;
            // Uses the same theme colour as the ground, so the button fades towards it. The veil
            // comes after the text and picture in order to cover them, and before the children,
            // which are not veiled by it.
            veil.color = (SkinColorUtils::GetThemeSkinColor(0) & 0x00FFFFFFu) | kDisabledVeilAlpha;
            veil.clip = clip;
            scene.items.push_back(veil);
        }
        std::optional<render::Rect> inner = clip;
        // Only scroll boxes and native windows cut their children to their own rectangle; children
        // of other windows may reach outside it, limited by the inherited clip.
        if (info->kind == "scrollbox" || info->native) inner = intersect(clip, r);
        for (HWND child : info->children) window(child, inner, false);
        // Added after the children so that the bar lies over the scrolled content.
        if (info->kind == "scrollbox") scrollBar(handle, info->dpi, inner);
        // The toolkit marks the focus on what takes keys (buttons, fields, drop-down items, rows)
        // halfway between the window's edge and its content, so the mark never runs through a text.
        bool takesFocus = info->listItem || info->kind == "pushbutton" || info->kind == "edit" || info->kind == "menuitem";
        if (info->focused && takesFocus && !root) {
            // At least 1 unit, so the outline stays inside the edge without padding too. Padding
            // of 9 gives 4, so a window 100 wide gets an outline from 4 to 96.
            auto half = [](double v) { return std::max(1.0, std::floor(v / 2)); };
            render::Item focus;
            focus.kind = render::Item::Kind::Outline;
            focus.rect = {r.x + half(inset[0]), r.y + half(inset[1]), r.w - half(inset[0]) - half(inset[2]),
                          r.h - half(inset[1]) - half(inset[3])};
            focus.color = SkinColorUtils::GetThemeSkinColor(20);
            focus.clip = clip;
            scene.items.push_back(focus);
        }
    }
};

}  // namespace

SnapshotResult takeSnapshot(Runner& runner, const std::string& path, SnapshotArea area, double scale) {
    SnapshotResult result;
    // Comes before the handles are read, so that the tab and detail parents are looked up in the
    // state this call leaves behind.
    runner.ensureTabAreas();
    HWND root = area == SnapshotArea::Tab      ? runner.tabParent()
                : area == SnapshotArea::Detail ? runner.detailParent()
                                               : runner.hubWindow();
    auto rootInfo = client::lum::inspect(root);
    // Without a root there is no size to draw at, so the call ends here with an error and writes
    // no file.
    if (!rootInfo) {
        result.error = "the client's window does not exist";
        return result;
    }
    Builder b;
    b.module = runner.client().module().instance();
    b.resources = client::lum::loadedResources(b.module);
    // At another DPI than 96 the snapshot has the area's size in device pixels.
    b.pixelsPerUnit = rootInfo->dpi ? rootInfo->dpi / 96.0 : 1.0;
    // The canvas is the area; an open drop-down is drawn where it is on the screen, cut by the canvas.
    const RECTF bounds = rootInfo->screenRect;
    // Puts the area's top left corner at 0, 0 of the scene. This and pixelsPerUnit must be set
    // before the first use of place.
    b.originX = bounds.left;
    b.originY = bounds.top;
    double width = (bounds.right - bounds.left) / b.pixelsPerUnit;
    double height = (bounds.bottom - bounds.top) / b.pixelsPerUnit;
    render::Item ground;
    ground.kind = render::Item::Kind::Fill;
    // Covers the whole canvas and is added first, below everything else. The same rectangle then
    // serves as the outermost clip for the window tree and the drop-down.
    ground.rect = b.place(rootInfo->screenRect);
    ground.color = SkinColorUtils::GetThemeSkinColor(0);
    b.scene.background = ground.color;
    b.scene.items.push_back(ground);
    b.window(root, ground.rect, true);
    if (area == SnapshotArea::All) {
        auto tabArea = client::lum::inspect(runner.tabParent());
        // The strip fills the space between the hub's left edge and the tab area: at 96 DPI, edges
        // at 100 and 168 give a strip 68 wide. With no space there, or no tab area, none is drawn.
        if (tabArea && tabArea->screenRect.left > bounds.left)
            b.tabStrip(runner, {0, 0, (tabArea->screenRect.left - bounds.left) / b.pixelsPerUnit, height});
    }
    // The drop-down is fetched separately from the root and added last to lie over the windows.
    // This happens for each kind of area, and the canvas cuts off what falls outside.
    HWND popup = client::lum::openedPopup();
    if (auto info = popup ? client::lum::inspect(popup) : std::nullopt; info && info->ownVisible) b.popup(*info, ground.rect);
    // Rounded up so that a partial unit at the edge is kept: 1001 pixels at 1.5 pixels per unit
    // are 667.33 units and become 668.
    b.scene.width = static_cast<int>(std::ceil(width));
    b.scene.height = static_cast<int>(std::ceil(height));
    // Turns units back into device pixels and applies the requested scale: 2 at 144 DPI makes 3
    // pixels per unit.
    b.scene.scale = scale * b.pixelsPerUnit;
    auto outcome = render::writePng(b.scene, path);
    result.ok = outcome.ok;
    result.error = outcome.error;
    result.missingPictures = outcome.missingPictures;
    result.cutTexts = outcome.cutTexts;
    // Computed from the rounded scene size, so it can exceed the window's by a little: 668 units
    // at 1.5 give 1002 pixels for a window of 1001. It is filled in even when writing failed, so
    // ok has to be checked first.
    result.width = static_cast<int>(std::ceil(b.scene.width * b.scene.scale));
    result.height = static_cast<int>(std::ceil(b.scene.height * b.scene.scale));
    return result;
}

}  // namespace chsim
