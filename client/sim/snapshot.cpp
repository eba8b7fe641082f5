#include "client/sim/snapshot.h"

#include <algorithm>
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

namespace chsim {
namespace {

using client::lum::Entry;
using client::lum::WindowInfo;

// A drop-down button's arrow sits in a span this wide, this far after the end of its text.
constexpr double kArrowGap = 4;
constexpr double kArrowSpan = 10;
// Room kept around a drop-down that hangs over the area's edge, and the colour of what lies outside.
constexpr float kPopupMargin = 8;
constexpr std::uint32_t kOutside = 0xFFE9E9E9;

struct Builder {
    HINSTANCE module = nullptr;
    std::shared_ptr<const client::lum::ResourceModel> resources;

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
        return {(screen.left - originX) / pixelsPerUnit, (screen.top - originY) / pixelsPerUnit,
                (screen.right - screen.left) / pixelsPerUnit, (screen.bottom - screen.top) / pixelsPerUnit};
    }

    static std::optional<render::Rect> intersect(const std::optional<render::Rect>& a, const render::Rect& b) {
        if (!a) return b;
        double x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
        double x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
        return render::Rect{x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    }

    void picture(const LumPicture& p, const render::Rect& r, int frame, const std::optional<render::Rect>& clip) {
        if (!p) return;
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
            item.picture.frame = static_cast<int>(p->frameCount) > 1 ? frame : 0;
            item.picture.sliceLeft = p->nineGrid.left;
            item.picture.sliceTop = p->nineGrid.top;
            item.picture.sliceRight = p->nineGrid.right;
            item.picture.sliceBottom = p->nineGrid.bottom;
        }
        scene.items.push_back(item);
    }

    void text(const WindowInfo& info, const render::Rect& r, const std::optional<render::Rect>& clip) {
        render::Item item;
        item.kind = render::Item::Kind::Text;
        item.rect = r;
        item.clip = clip;
        item.text.utf8 = orlim::toNarrowString(info.text);
        if (!info.font.face.empty()) item.text.family = orlim::toNarrowString(info.font.face);
        item.text.pixelSize = info.font.size > 0 ? info.font.size : 12;
        item.text.color = (info.textColor >> 24) == 0 ? (0xFF000000u | info.textColor) : info.textColor;
        UINT f = info.textFormat;
        bool button = info.kind == "pushbutton";
        bool menu = info.kind == "menuitem";
        item.text.align = (f & DT_CENTER) || (button && f == 0) ? render::Text::Align::Center
                          : (f & DT_RIGHT)                      ? render::Text::Align::Right
                                                                : render::Text::Align::Left;
        item.text.singleLine = (f & DT_SINGLELINE) || ((button || menu) && f == 0);
        item.text.verticalCenter = item.text.singleLine && ((f & DT_VCENTER) || button || menu);
        item.text.wrap = (f & DT_WORDBREAK) != 0;
        item.text.ellipsis = (f & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
        scene.items.push_back(item);
    }

    void window(HWND handle, std::optional<render::Rect> clip, bool root) {
        auto info = client::lum::inspect(handle);
        if (!info || !info->ownVisible) return;
        render::Rect r = place(info->screenRect);
        CLumApp* app = CLumApp::GetCurrentSession();
        int frame = info->listItem ? info->itemState : info->buttonState;
        if (info->bkPic && app) picture(app->LoadPicture(module, info->bkPic, info->dpi), r, frame, clip);
        // A window paints in its host's client coordinates (its client rectangle is its place there).
        const double hostX = r.x - info->rect.left, hostY = r.y - info->rect.top;
        for (const auto& op : client::lum::paint(handle)) {
            render::Rect at{hostX + op.rect.left, hostY + op.rect.top, op.rect.right - op.rect.left,
                            op.rect.bottom - op.rect.top};
            if (op.kind == client::lum::PaintOp::Picture) {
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
        render::Rect textRect = r;
        if (const Entry* e = entry(*info)) {
            textRect = {r.x + e->padding[0], r.y + e->padding[1], r.w - e->padding[0] - e->padding[2],
                        r.h - e->padding[1] - e->padding[3]};
        }
        const bool button = info->kind == "pushbutton";
        if (info->forePic && app) {
            render::Rect fr = r;
            const bool sized = info->picSize.cx > 0 && info->picSize.cy > 0;
            if (sized) {
                fr = {r.x + (r.w - info->picSize.cx) / 2, r.y + (r.h - info->picSize.cy) / 2,
                      static_cast<double>(info->picSize.cx), static_cast<double>(info->picSize.cy)};
            }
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
        if (!info->text.empty() && !(info->native && info->kind == "native")) text(*info, textRect, clip);
        // The toolkit marks the focus on what takes keys: buttons, fields, drop-down items and rows.
        bool takesFocus = info->listItem || info->kind == "pushbutton" || info->kind == "edit" || info->kind == "menuitem";
        if (info->focused && takesFocus && !root) {
            render::Item focus;
            focus.kind = render::Item::Kind::Outline;
            focus.rect = r;
            focus.color = SkinColorUtils::GetThemeSkinColor(20);
            focus.clip = clip;
            scene.items.push_back(focus);
        }
        std::optional<render::Rect> inner = clip;
        if (info->kind == "scrollbox" || info->native) inner = intersect(clip, r);
        for (HWND child : info->children) window(child, inner, false);
    }
};

}  // namespace

SnapshotResult takeSnapshot(Runner& runner, const std::string& path, SnapshotArea area, double scale) {
    SnapshotResult result;
    runner.ensureTabAreas();
    HWND root = area == SnapshotArea::Tab      ? runner.tabParent()
                : area == SnapshotArea::Detail ? runner.detailParent()
                                               : runner.hubWindow();
    auto rootInfo = client::lum::inspect(root);
    if (!rootInfo) {
        result.error = "the client's window does not exist";
        return result;
    }
    Builder b;
    b.module = runner.client().module().instance();
    b.resources = client::lum::loadedResources(b.module);
    // At another DPI than 96 the snapshot has the area's size in device pixels.
    b.pixelsPerUnit = rootInfo->dpi ? rootInfo->dpi / 96.0 : 1.0;
    const float margin = kPopupMargin * static_cast<float>(b.pixelsPerUnit);
    // The canvas holds the area and an open drop-down, which may hang over the area's edges.
    RECTF bounds = rootInfo->screenRect;
    HWND popup = client::lum::openedPopup();
    std::optional<WindowInfo> popupInfo = popup ? client::lum::inspect(popup) : std::nullopt;
    if (popupInfo && popupInfo->ownVisible) {
        bounds.left = std::min(bounds.left, popupInfo->screenRect.left - margin);
        bounds.top = std::min(bounds.top, popupInfo->screenRect.top - margin);
        bounds.right = std::max(bounds.right, popupInfo->screenRect.right + margin);
        bounds.bottom = std::max(bounds.bottom, popupInfo->screenRect.bottom + margin);
    } else {
        popupInfo.reset();
    }
    b.originX = bounds.left;
    b.originY = bounds.top;
    double width = (bounds.right - bounds.left) / b.pixelsPerUnit;
    double height = (bounds.bottom - bounds.top) / b.pixelsPerUnit;
    b.scene.background = kOutside;
    render::Item ground;
    ground.kind = render::Item::Kind::Fill;
    ground.rect = b.place(rootInfo->screenRect);
    ground.color = SkinColorUtils::GetThemeSkinColor(0);
    b.scene.items.push_back(ground);
    b.window(root, ground.rect, true);
    if (popupInfo) {
        render::Rect r = b.place(popupInfo->screenRect);
        render::Item shadow;
        shadow.kind = render::Item::Kind::Fill;
        shadow.rect = {r.x + 2, r.y + 2, r.w, r.h};
        shadow.color = 0x30000000;
        b.scene.items.push_back(shadow);
        render::Item back;
        back.kind = render::Item::Kind::Fill;
        back.rect = r;
        back.color = SkinColorUtils::GetThemeSkinColor(0);
        b.scene.items.push_back(back);
        b.window(popup, std::nullopt, true);
        render::Item edge;
        edge.kind = render::Item::Kind::Outline;
        edge.rect = r;
        edge.color = 0xFFC8C8C8;
        b.scene.items.push_back(edge);
    }
    b.scene.width = static_cast<int>(std::ceil(width));
    b.scene.height = static_cast<int>(std::ceil(height));
    b.scene.scale = scale * b.pixelsPerUnit;
    auto outcome = render::writePng(b.scene, path);
    result.ok = outcome.ok;
    result.error = outcome.error;
    result.missingPictures = outcome.missingPictures;
    result.width = static_cast<int>(std::ceil(b.scene.width * b.scene.scale));
    result.height = static_cast<int>(std::ceil(b.scene.height * b.scene.scale));
    return result;
}

}  // namespace chsim
