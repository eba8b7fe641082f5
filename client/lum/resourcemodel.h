// One module's loaded resources: the layout bundle's entries with their effective attributes (the
// bundle's values, overridden by the language overlay and then by each skin in load order) and the
// values the toolkit reads from them. Windows point at the entries they were made from, so a skin
// loaded later reaches them without copying. UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/lum/bundleparser.h"
#include "lum/lumtypes.h"

namespace client::lum {

// What a window does horizontally when its parent's width changes, read from the design: it keeps
// its place, moves with the right edge, or takes the change in its width.
enum class Follow : std::uint8_t { Stay, Move, Stretch };

enum class WindowClass : std::uint8_t { Native, Manage, Window, PushButton, Static, Edit, ScrollBox, ListBox, MenuItem };
const char* windowClassName(WindowClass cls);

class ResourceModel;

struct Entry {
    const ResourceModel* model = nullptr;  // the model it belongs to
    std::uint32_t number = 0;
    Section section = Section::Wnd;
    Entry* parent = nullptr;
    std::vector<Entry*> children;
    std::vector<ParsedAttr> attrs;  // effective values
    std::uint32_t version = 0;      // changes whenever an overlay or skin changes the entry

    // Read from the attributes by derive().
    WindowClass cls = WindowClass::Window;
    std::wstring className;
    UINT ctrlId = 0;
    RECTF rect{};
    DWORD style = WS_VISIBLE;
    std::optional<LumFont> font;
    std::optional<std::uint32_t> textColor;
    UINT bkPic = 0;
    UINT forePic = 0;
    SIZE picSize{};
    UINT textFormat = 0;
    float itemHeight = 0;
    std::array<float, 4> padding{};
    std::array<float, 4> margin{};
    // The children stack top-down in the design, each after the one before it and its margins:
    // the toolkit keeps them stacked when one of them changes size or visibility.
    bool verticalFlow = false;
    // A row of buttons: every child spans the row's height and those shown at first sit side by
    // side from its left edge through their margins; the toolkit packs the shown ones the same way.
    bool horizontalFlow = false;
    Follow follow = Follow::Stay;  // within the parent entry

    const std::wstring* find(AttrId id) const;
    void derive();
};

// Whether the entry's children stack top-down in the design (see Entry::verticalFlow).
bool stacksVertically(const Entry& entry);
// Whether the entry is a row of buttons (see Entry::horizontalFlow).
bool packsHorizontally(const Entry& entry);
// Sets Follow of each child of `entry`: in a row of children that touch each other through their
// margins from the left to the right edge, the widest ones stretch and those right of them move.
void assignFollow(Entry& entry);

class ResourceModel {
public:
    explicit ResourceModel(HINSTANCE module) : m_module(module) {}

    // The bundle's entries; fails on a repeated entry number.
    static std::shared_ptr<ResourceModel> fromBundle(HINSTANCE module, ParsedDocument document, std::string* error);

    struct ApplyResult {
        std::size_t changed = 0;  // attributes set
        std::size_t unknown = 0;  // entries the bundle does not have (skipped)
    };
    // Lays an overlay or skin over the effective values.
    ApplyResult apply(const ParsedDocument& overlay, const std::wstring& name);

    const Entry* find(std::uint32_t number) const;
    HINSTANCE module() const { return m_module; }
    const std::vector<const Entry*>& order() const { return m_order; }  // document order
    const std::vector<std::wstring>& layers() const { return m_layers; }  // bundle, overlay, skins

private:
    HINSTANCE m_module;
    std::unordered_map<std::uint32_t, std::unique_ptr<Entry>> m_entries;
    std::vector<const Entry*> m_order;
    std::vector<std::wstring> m_layers;
};

}  // namespace client::lum
