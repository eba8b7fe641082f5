// The application object: loading and unloading resources, popups from layout objects, pictures,
// focus, settings and drawing into a paint context.
#if defined(_WIN32)
#include <windows.h>
#else
#include <link.h>
#endif

#include <algorithm>
#include <map>

#include "client/host/uilanguage.h"
#include "client/lum/resourcetable.h"
#include "client/lum/toolkit.h"
#include "client/lum/windowtree.h"
#include "client/record/transcript.h"
#include "lum/lumapp.h"
#include "orlimutils/stringutils.h"

namespace client::lum {
namespace {

// The version is that of the layout entry the picture was built from; LoadPicture builds a new one
// when the two differ.
struct PictureSlot {
    std::uint32_t version = 0;
    LumPicture picture;
};

// Pictures are keyed by id and dpi, so one picture asked for at 96 and at 144 dpi takes two slots.
struct ModuleResources {
    std::shared_ptr<ResourceModel> model;
    std::map<std::pair<UINT, UINT>, PictureSlot> pictures;
};

// loadBundle is the one place that adds a module here. The other functions look it up and treat a
// missing module as "no bundle loaded".
std::map<HINSTANCE, ModuleResources> g_modules;
std::wstring g_theme = L"SKIN_DEFAULT";
bool g_highContrast = false;
constexpr RECTF kScreen{0, 0, 1920, 1080};
RECTF g_screen = kScreen;

std::string narrow(const std::wstring& text) { return orlim::toNarrowString(text); }

void failed(const std::string& resource, const std::string& reason) {
    record("lum.load.failed", {{"resource", resource}, {"reason", reason}});
}

// Records the reason for either failure itself, so callers only test for an empty result. A lookup
// that failed without a table error is reported as "not found".
std::optional<ParsedDocument> readDocument(HINSTANCE module, const std::wstring& name, DocumentKind kind) {
    std::string narrowName = narrow(name);
    auto resource = findResource(module, "23", narrowName);
    if (!resource) {
        std::string why = resourceTableError(module);
        failed(narrowName, why.empty() ? "not found" : why);
        return std::nullopt;
    }
    ParseResult result = parseDocument(resource->bytes, kind);
    if (!result.document) failed(narrowName, result.error);
    // The move is needed: a member of a local is not moved by a plain return, and the whole
    // document would be copied.
    return std::move(result.document);
}

// Stands behind the HDC while painting. paint() passes its address and the drawing methods cast
// the HDC back to it, so they must never be given a real device context.
struct Canvas {
    std::vector<PaintOp> ops;
};

class App final : public CLumApp {
public:
    // The bundle goes first because loadSkin works on the module's model. Each call stands before
    // "&& ok", so the skin is still tried when the layout failed; it then meets the bundle loaded
    // earlier, if there is one.
    bool LoadResource(HINSTANCE module, const wchar_t* layout, const wchar_t* skin) override {
        bool ok = true;
        if (layout) ok = loadBundle(module, layout) && ok;
        if (skin) ok = loadSkin(module, skin) && ok;
        record("lum.load", {{"layout", layout ? narrow(layout) : ""},
                            {"skin", skin ? narrow(skin) : ""},
                            {"result", ok ? "ok" : "failed"}});
        return ok;
    }

    void UnloadResource(HINSTANCE module) override {
        bool had = g_modules.erase(module) > 0;
        record("lum.unload", {{"result", had ? "ok" : "nothing loaded"}});
    }

    // Builds a popup from an entry of the wnd section; another section's entry with that number is
    // refused like a missing one.
    HWND CreateFromObject(HINSTANCE module, UINT objectId, HWND parent) override {
        auto it = g_modules.find(module);
        const Entry* entry = it == g_modules.end() ? nullptr : it->second.model->find(objectId);
        if (!entry || entry->section != Section::Wnd) {
            record("lum.create.failed", {{"object", std::to_string(objectId)}, {"reason", "no such layout object"}});
            return nullptr;
        }
        HWND root = buildTree(it->second.model, *entry, nullptr, POINTF{0, 0});
        Window* w = win(root);
        w->native = true;
        w->popup = true;
        // The popup takes the dpi of its parent, and the loop hands it to each window below,
        // before the tree is attached and announced. Without a valid parent the root keeps the dpi
        // it was built with.
        if (Window* owner = win(parent)) w->dpi = owner->dpi;
        for (HWND h : subtree(root))
            if (Window* c = win(h)) c->dpi = w->dpi;
        attachNative(*w);
        announceTree(root, nullptr);
        // The handle is looked up again because the window may be gone after the announcement; the
        // caller then gets null instead of a dead handle.
        return win(root) ? root : nullptr;
    }

    LumPicture LoadPicture(HINSTANCE module, UINT pictureId, UINT dpi) override {
        if (dpi == 0) dpi = 96;
        auto it = g_modules.find(module);
        if (it == g_modules.end()) return nullptr;
        const Entry* entry = it->second.model->find(pictureId);
        if (!entry || entry->section != Section::Pic) return nullptr;
        // Makes an empty slot on first use; its null picture fails the test below, so the picture
        // is built.
        PictureSlot& slot = it->second.pictures[{pictureId, dpi}];
        if (slot.picture && slot.version == entry->version) return slot.picture;
        // A changed entry gets a new object instead of an update in place, so pictures already
        // handed out stay as they were.
        auto picture = std::make_shared<LumPictureData>();
        picture->id = pictureId;
        picture->dpi = dpi;
        // A missing attribute and one that does not parse both give the fallback.
        auto number = [&](AttrId id, std::int64_t fallback) {
            const std::wstring* v = entry->find(id);
            auto n = v ? parseNumber(*v) : std::nullopt;
            return n ? *n : fallback;
        };
        if (entry->className == L"clr") {
            picture->isColor = true;
            const std::wstring* color = entry->find(attr::Color);
            // Opaque black when the entry has no usable colour.
            picture->color = color && parseColor(*color) ? *parseColor(*color) : 0xFF000000u;
        } else {
            picture->scrollBar = entry->className == L"scrollbar";
            picture->fileName = entry->find(attr::FileName) ? *entry->find(attr::FileName) : L"";
            // At least one frame: a FrameNum of 0 or -3 becomes 1, and the cast to unsigned never
            // sees a negative number.
            picture->frameCount = static_cast<UINT>(std::max<std::int64_t>(1, number(attr::FrameNum, 1)));
            picture->nineGrid = RECT{static_cast<LONG>(number(attr::Left, 0)), static_cast<LONG>(number(attr::Top, 0)),
                                     static_cast<LONG>(number(attr::Right, 0)), static_cast<LONG>(number(attr::Bottom, 0))};
            picture->multiDpi = number(attr::MultiDPI, 0) == 1;
            auto file = findResource(module, "LUMPIC", narrow(picture->fileName));
            if (file) {
                // Points into the resource's bytes without copying them, so the picture data can
                // be read only while those bytes stay in place.
                picture->data = reinterpret_cast<const unsigned char*>(file->bytes.data());
                picture->size = file->bytes.size();
            } else {
                // The picture is still cached and returned, so the miss is recorded once per slot
                // until the entry's version changes or the bundle is loaded again.
                record("lum.picture.missing",
                       {{"picture", std::to_string(pictureId)}, {"file", narrow(picture->fileName)}});
            }
        }
        slot.version = entry->version;
        slot.picture = std::move(picture);
        return slot.picture;
    }

    void SetFocus(HWND window) override { setFocusWindow(window); }
    HWND GetFocus() override { return focusWindow(); }
    void ClosePopup(BOOL restoreFocus) override { closePopup(restoreFocus != FALSE); }
    DWORD GetSetting(UINT index) override { return index == LUM_SETTING_HIGHCONTRAST && g_highContrast ? 1 : 0; }

    void FillRect(HDC dc, const RECTF& rect, std::uint32_t argb) override {
        if (dc) reinterpret_cast<Canvas*>(dc)->ops.push_back({PaintOp::Fill, rect, argb, nullptr});
    }
    void DrawPicture(HDC dc, const LumPicture& picture, const RECTF& rect) override {
        if (dc && picture) reinterpret_cast<Canvas*>(dc)->ops.push_back({PaintOp::Picture, rect, 0, picture});
    }
    void DrawLine(HDC dc, float x1, float y1, float x2, float y2, COLORREF color) override {
        if (!dc) return;
        // COLORREF keeps red in the low byte and ARGB keeps blue there, so the two swap:
        // 0x00332211 becomes 0xFF112233.
        std::uint32_t argb = 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
        // The rectangle carries the two end points as they came, so right may be smaller than
        // left.
        reinterpret_cast<Canvas*>(dc)->ops.push_back({PaintOp::Line, RECTF{x1, y1, x2, y2}, argb, nullptr});
    }

private:
    bool loadBundle(HINSTANCE module, const std::wstring& layout) {
        auto document = readDocument(module, layout, DocumentKind::Bundle);
        if (!document) return false;
        std::string error;
        // The new model is built aside and stored at the end, so a bundle that does not parse
        // leaves the module's earlier resources in use.
        auto model = ResourceModel::fromBundle(module, std::move(*document), &error);
        if (!model) {
            failed(narrow(layout), error);
            return false;
        }
        // The overlay of the UI language; English when that one is missing or broken.
        bool ok = true;
        // For "DE" the list is LUMRES_DE, then LUMRES_EN; for "EN" it has one name, so a failure
        // is not tried twice.
        std::vector<std::wstring> overlays{L"LUMRES_" + uiLanguage()};
        if (overlays.front() != L"LUMRES_EN") overlays.push_back(L"LUMRES_EN");
        for (const auto& overlay : overlays) {
            auto parsed = readDocument(module, overlay, DocumentKind::Overlay);
            if (!parsed) {
                // Stays false even when the English overlay is then applied. The bundle is stored
                // all the same, and LoadResource reports "failed".
                ok = false;
                continue;
            }
            model->apply(*parsed, overlay);
            break;
        }
        ModuleResources& resources = g_modules[module];
        resources.model = std::move(model);
        // The old slots hold versions of the old model's entries, which could equal those of the
        // new one and bring back outdated pictures.
        resources.pictures.clear();
        return ok;
    }

    bool loadSkin(HINSTANCE module, const std::wstring& skin) {
        auto it = g_modules.find(module);
        if (it == g_modules.end()) {
            failed(narrow(skin), "no layout bundle loaded");
            return false;
        }
        auto document = readDocument(module, skin, DocumentKind::Overlay);
        if (!document) return false;
        // A skin for some other bundle is refused whole: half of it would leave a mixed look.
        for (const auto& entry : document->entries)
            if (!it->second.model->find(entry.number)) {
                failed(narrow(skin), "unknown entry L" + std::to_string(entry.number));
                return false;
            }
        // Changes the loaded model in place, which is why each entry number is checked before this
        // point.
        it->second.model->apply(*document, skin);
        return true;
    }
};

App& app() {
    static App instance;
    return instance;
}

}  // namespace

// Just remembers the name. Nothing is loaded here; LoadResource takes the skin as its own
// argument.
void setTheme(const std::wstring& skinResource) { g_theme = skinResource; }
const std::wstring& theme() { return g_theme; }
void setHighContrast(bool on) { g_highContrast = on; }
void setScreen(RECTF area) { g_screen = area; }
RECTF screen() { return g_screen; }
bool highContrast() { return g_highContrast; }
void setDpi(HWND root, UINT dpi) { setDpiTree(root, dpi); }

// Null when the module has no bundle. The caller shares ownership, so the model outlives an unload
// for as long as it is held.
std::shared_ptr<const ResourceModel> loadedResources(HINSTANCE module) {
    auto it = g_modules.find(module);
    return it == g_modules.end() ? nullptr : it->second.model;
}

namespace {
// The address range the loaded file at `module` occupies, or an empty range.
#if defined(_WIN32)
std::pair<std::uintptr_t, std::uintptr_t> imageRange(HINSTANCE module) {
    // The image's headers give its size in memory.
    const auto base = reinterpret_cast<std::uintptr_t>(module);
    MEMORY_BASIC_INFORMATION info{};
    // The handle must be the start of its own allocation before the headers behind it are read;
    // another address gives the empty range.
    if (!module || VirtualQuery(module, &info, sizeof info) == 0 || info.AllocationBase != module) return {0, 0};
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return {0, 0};
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
    if (nt->Signature != IMAGE_NT_SIGNATURE) return {0, 0};
    return {base, base + nt->OptionalHeader.SizeOfImage};
}
#else
// Walks the loaded objects until one starts at the handle's address. With no match low and high
// stay 0, which the caller takes as an empty range.
std::pair<std::uintptr_t, std::uintptr_t> imageRange(HINSTANCE module) {
    struct Search {
        std::uintptr_t base, low = 0, high = 0;
    } search{reinterpret_cast<std::uintptr_t>(module)};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            std::uintptr_t low = UINTPTR_MAX, high = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD) continue;
                // Segments are mapped from a page boundary, so the start is rounded down to 4 KiB:
                // address 0x1234 in an object loaded at 0x7000 gives 0x8000.
                low = std::min<std::uintptr_t>(low, info->dlpi_addr + (ph.p_vaddr & ~std::uintptr_t(0xFFF)));
                high = std::max<std::uintptr_t>(high, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
            }
            // Returning 0 goes on to the next object and 1 ends the walk. An object without a
            // loadable segment keeps low at UINTPTR_MAX and does not match.
            if (low != s->base) return 0;
            s->low = low;
            s->high = high;
            return 1;
        },
        &search);
    return {search.low, search.high};
}
#endif
}  // namespace

// Must run while the module is still mapped: destroying its windows can call its handlers, and the
// address range is read from the loaded image.
void moduleUnloading(HINSTANCE module) {
    // The module's windows go while their handlers still exist.
    std::vector<HWND> roots;
    // Roots are collected first and destroyed afterwards, so the window list is not walked while
    // it changes.
    for (HWND h : allWindows()) {
        Window* w = win(h);
        if (!w || !modelOf(*w) || modelOf(*w)->module() != module) continue;
        // A window is a root when its parent is missing or belongs to another module. The module's
        // other windows go with the tree above them.
        Window* p = win(w->parent);
        if (!p || !modelOf(*p) || modelOf(*p)->module() != module) roots.push_back(h);
    }
    for (HWND h : roots) destroyTree(h);
    // Handlers the module attached to other windows must not be called any more.
    auto [low, high] = imageRange(module);
    // An empty range means the image was not found, and no handler is removed.
    if (low < high)
        for (HWND h : allWindows())
            if (Window* w = win(h))
                w->chain().eraseIf([low = low, high = high](const LumDelegate& d) {
                    // Goes by the address of the handler's code. The range is half open, so code
                    // at high already belongs to something else.
                    auto at = reinterpret_cast<std::uintptr_t>(d.process);
                    return at >= low && at < high;
                });
    // The resources go after the windows that were built from them.
    g_modules.erase(module);
    forgetLocalizedStrings(module);
    forgetResourceTable(module);
}

// Windows go before the models they were built from; theme, contrast and screen then return to
// their starting values.
void resetToolkit() {
    resetWindows();
    g_modules.clear();
    g_theme = L"SKIN_DEFAULT";
    g_highContrast = false;
    g_screen = kScreen;
}

std::vector<PaintOp> paint(HWND window) {
    Canvas canvas;
    flushLayouts();  // painting places what it paints
    // The window is looked up after the layouts have run, and an unknown one gives an empty list.
    // The canvas travels as the WPARAM, where WM_PRINTCLIENT carries its device context.
    if (win(window)) dispatch(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(&canvas), 0);
    return canvas.ops;
}

}  // namespace client::lum

CLumApp* CLumApp::GetCurrentSession() { return &client::lum::app(); }
