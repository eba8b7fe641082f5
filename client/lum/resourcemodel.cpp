/*
 * Builds the tree of layout entries from a parsed bundle and keeps it current as overlays and
 * skins are laid over it. fromBundle() creates and links the entries, derives their typed fields
 * from the attribute text, and then, once every rectangle is known, works out how children flow
 * and follow their parent's width. apply() later rewrites attributes in place and derives again,
 * so pointers to entries stay good while their values change. The model owns the entries through
 * m_entries; parent, children and m_order are plain pointers into it.
 */
#include "client/lum/resourcemodel.h"

#include <algorithm>

namespace client::lum {

const char* windowClassName(WindowClass cls) {
    switch (cls) {
    case WindowClass::Native: return "native";
    case WindowClass::Manage: return "manage";
    case WindowClass::Window: return "window";
    case WindowClass::PushButton: return "pushbutton";
    case WindowClass::Static: return "static";
    case WindowClass::Edit: return "edit";
    case WindowClass::ScrollBox: return "scrollbox";
    case WindowClass::ListBox: return "listbox";
    case WindowClass::MenuItem: return "menuitem";
    }
    return "window";
}

// The returned pointer goes into attrs, so it holds until attrs next grows or that value is
// replaced.
const std::wstring* Entry::find(AttrId id) const {
    for (const auto& a : attrs)
        if (a.id == id) return &a.value;
    return nullptr;
}

// Recomputes every attribute-based field from scratch, so it must run after each change to attrs.
// A missing or unparsable value gives the fallback, not the previous value. The flow flags and
// follow are not touched here, as they depend on other entries too.
void Entry::derive() {
    auto number = [&](AttrId id, std::int64_t fallback) {
        const std::wstring* v = find(id);
        auto n = v ? parseNumber(*v) : std::nullopt;
        return n ? *n : fallback;
    };
    auto picture = [&](AttrId id) -> UINT {
        const std::wstring* v = find(id);
        auto n = v ? parsePicture(*v) : std::nullopt;
        return n ? *n : 0;
    };
    auto quad = [&](AttrId id) {
        const std::wstring* v = find(id);
        auto q = v ? parseQuad(*v) : std::nullopt;
        return q ? *q : std::array<float, 4>{};
    };
    className = find(attr::Class) ? *find(attr::Class) : L"";
    static const std::pair<const wchar_t*, WindowClass> kClasses[] = {
        {L"manage", WindowClass::Manage},       {L"window", WindowClass::Window},
        {L"pushbutton", WindowClass::PushButton}, {L"static", WindowClass::Static},
        {L"edit", WindowClass::Edit},           {L"scrollbox", WindowClass::ScrollBox},
        {L"listbox", WindowClass::ListBox},     {L"menuitem", WindowClass::MenuItem}};
    // A missing or unlisted class name ends up as Window. The comparison is case-sensitive, and
    // className keeps the original text either way.
    cls = WindowClass::Window;
    for (const auto& [name, value] : kClasses)
        if (className == name) cls = value;
    ctrlId = static_cast<UINT>(number(attr::ID, 0));
    auto r = quad(attr::Rect);
    rect = RECTF{r[0], r[1], r[2], r[3]};
    style = static_cast<DWORD>(number(attr::Style, WS_VISIBLE));
    const std::wstring* f = find(attr::Font);
    font = f ? parseFont(*f) : std::nullopt;
    const std::wstring* c = find(attr::TextColor);
    // The fallback depends on presence, not on validity: a TextColor that does not parse leaves
    // the colour unset even when NormalTextColor is there.
    if (!c) c = find(attr::NormalTextColor);
    textColor = c ? parseColor(*c) : std::nullopt;
    bkPic = picture(attr::BkPic);
    forePic = picture(attr::ForePic);
    picSize = SIZE{static_cast<LONG>(number(attr::PicWidth, 0)), static_cast<LONG>(number(attr::PicHeight, 0))};
    textFormat = static_cast<UINT>(number(attr::TextFormat, 0));
    itemHeight = static_cast<float>(number(attr::ItemHeight, 0));
    padding = quad(attr::Padding);
    margin = quad(attr::Margin);
}

namespace {
bool closeTo(float a, float b) { return a - b < 0.5f && b - a < 0.5f; }
}  // namespace

// Walks the children in document order, expecting each top at the previous bottom plus both
// margins. With the entry's top at 10, top padding 4 and a first margin of 2, the first child must
// start at 16; if it ends at 40 with bottom margin 3 and the next has top margin 5, that one must
// start at 48.
bool stacksVertically(const Entry& entry) {
    if (entry.section != Section::Wnd || entry.children.size() < 2) return false;
    float bottom = entry.rect.top + entry.padding[1];
    float previousMargin = 0;
    for (const Entry* child : entry.children) {
        if (!closeTo(child->rect.top, bottom + previousMargin + child->margin[1])) return false;
        bottom = child->rect.bottom;
        previousMargin = child->margin[3];
    }
    return true;
}

bool packsHorizontally(const Entry& entry) {
    if (entry.section != Section::Wnd || entry.children.size() < 2) return false;
    float right = entry.rect.left + entry.padding[0];
    float previousMargin = 0;
    std::size_t shown = 0;
    for (const Entry* child : entry.children) {
        // The height test comes before the visibility test, so a hidden child must span the row as
        // well. Its horizontal place is ignored, and the next shown child is measured from the
        // last shown one.
        if (!closeTo(child->rect.top, entry.rect.top) || !closeTo(child->rect.bottom, entry.rect.bottom)) return false;
        if (!(child->style & WS_VISIBLE)) continue;
        if (!closeTo(child->rect.left, right + previousMargin + child->margin[0])) return false;
        right = child->rect.right;
        previousMargin = child->margin[2];
        ++shown;
    }
    // Only a row that hides some of its buttons needs packing.
    return shown >= 2 && shown < entry.children.size();
}

void assignFollow(Entry& entry) {
    const auto& kids = entry.children;
    // Layouts hold a handful of children per window; a bundle with crowds of them is left as it is.
    constexpr std::size_t kMaxChildren = 64;
    if (entry.section != Section::Wnd || kids.empty() || kids.size() > kMaxChildren) return;
    auto close = [](float a, float b) { return a - b < 1.5f && b - a < 1.5f; };
    const float left = entry.rect.left + entry.padding[0], right = entry.rect.right - entry.padding[2];
    std::vector<bool> toLeft(kids.size()), toRight(kids.size()), fills(kids.size());
    // Children as wide as the parent itself stretch on their own. They are kept out of the
    // spreading below, where they would otherwise link unrelated children to both edges.
    for (std::size_t i = 0; i < kids.size(); ++i)
        fills[i] = close(kids[i]->rect.left, entry.rect.left) && close(kids[i]->rect.right, entry.rect.right);
    // Attachment spreads from the edges through neighbours that touch margin to margin.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < kids.size(); ++i) {
            const Entry& c = *kids[i];
            if (fills[i]) continue;
            float outerLeft = c.rect.left - c.margin[0], outerRight = c.rect.right + c.margin[2];
            bool l = close(outerLeft, left), r = close(outerRight, right);
            for (std::size_t j = 0; j < kids.size(); ++j) {
                if (j == i || fills[j]) continue;
                const Entry& s = *kids[j];
                if (toLeft[j] && close(outerLeft, s.rect.right + s.margin[2])) l = true;
                if (toRight[j] && close(outerRight, s.rect.left - s.margin[0])) r = true;
            }
            if (l && !toLeft[i]) toLeft[i] = changed = true;
            if (r && !toRight[i]) toRight[i] = changed = true;
        }
    }
    // A child attached on both sides belongs to a chain that crosses the parent. In a 300-wide row
    // with children at 0-50, 50-250 and 250-300, and no margins or padding, all three qualify and
    // widest is 200: the middle one stretches, the last moves and the first stays. Without such a
    // chain widest stays -1.
    float widest = -1;
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (toLeft[i] && toRight[i] && !fills[i]) widest = std::max(widest, kids[i]->rect.right - kids[i]->rect.left);
    float stretchRight = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        Entry& c = *kids[i];
        // Children within 1.5 of the widest all stretch, so equal columns are treated alike.
        bool stretch = widest >= 0 && toLeft[i] && toRight[i] && !fills[i] && close(c.rect.right - c.rect.left, widest);
        c.follow = fills[i] || stretch ? Follow::Stretch : Follow::Stay;
        if (stretch) stretchRight = std::max(stretchRight, c.rect.right);
    }
    for (std::size_t i = 0; i < kids.size(); ++i) {
        Entry& c = *kids[i];
        if (c.follow == Follow::Stretch) continue;
        bool rightOfStretch = widest >= 0 && c.rect.left >= stretchRight - 0.5f;
        // With nothing to stretch, a child moves if it is linked to the right edge alone; one
        // attached to neither side stays.
        bool onlyRight = widest < 0 && toRight[i] && !toLeft[i];
        if (rightOfStretch || onlyRight) c.follow = Follow::Move;
    }
}

std::shared_ptr<ResourceModel> ResourceModel::fromBundle(HINSTANCE module, ParsedDocument document,
                                                         std::string* error) {
    auto model = std::make_shared<ResourceModel>(module);
    std::vector<Entry*> byIndex;
    byIndex.reserve(document.entries.size());
    for (auto& parsed : document.entries) {
        auto entry = std::make_unique<Entry>();
        entry->model = model.get();
        entry->number = parsed.number;
        entry->section = parsed.section;
        entry->attrs = std::move(parsed.attrs);
        // The parent is a position in document.entries, not an entry number, and must come earlier
        // in the list because byIndex holds just the entries already built.
        if (parsed.parent >= 0) {
            entry->parent = byIndex[static_cast<std::size_t>(parsed.parent)];
            entry->parent->children.push_back(entry.get());
        }
        entry->derive();
        byIndex.push_back(entry.get());
        model->m_order.push_back(entry.get());
        // Ownership passes to the map here, while the raw pointers stored above keep pointing at
        // the same heap object. On a repeated number the whole model is dropped, and the
        // half-built lists go with it.
        auto [it, inserted] = model->m_entries.emplace(parsed.number, std::move(entry));
        if (!inserted) {
            if (error) *error = "entry L" + std::to_string(parsed.number) + " appears twice";
            return nullptr;
        }
    }
    // This needs a second pass because an entry's flow depends on its children's rectangles, which
    // are derived after its own. A stack is never also marked as a row.
    for (auto& [number, entry] : model->m_entries) {
        entry->verticalFlow = stacksVertically(*entry);
        entry->horizontalFlow = !entry->verticalFlow && packsHorizontally(*entry);
        assignFollow(*entry);
    }
    model->m_layers.push_back(L"LUMRES.XML");
    return model;
}

// Entries are changed in place and none are added. Flow flags and follow keep what the bundle's
// design gave them, even if a skin changes a rectangle or margin.
ResourceModel::ApplyResult ResourceModel::apply(const ParsedDocument& overlay, const std::wstring& name) {
    ApplyResult result;
    for (const auto& parsed : overlay.entries) {
        auto it = m_entries.find(parsed.number);
        if (it == m_entries.end()) {
            ++result.unknown;
            continue;
        }
        Entry& entry = *it->second;
        for (const auto& a : parsed.attrs) {
            bool found = false;
            for (auto& existing : entry.attrs)
                if (existing.id == a.id) {
                    existing.value = a.value;
                    found = true;
                }
            if (!found) entry.attrs.push_back(a);
            // Counts attributes written, including those whose new value equals the old one.
            ++result.changed;
        }
        // The version rises once per overlay entry, however many attributes it sets, so a holder
        // of the entry can notice the change by comparing numbers.
        ++entry.version;
        entry.derive();
    }
    m_layers.push_back(name);
    return result;
}

const Entry* ResourceModel::find(std::uint32_t number) const {
    auto it = m_entries.find(number);
    return it == m_entries.end() ? nullptr : it->second.get();
}

}  // namespace client::lum
