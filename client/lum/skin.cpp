// Theme helpers: the current theme's skin name, its colour table and focus rectangle.
#include <array>
#include <utility>

#include "client/lum/toolkit.h"
#include "lum/skincolorutils.h"

namespace {

struct ThemeColors {
    const wchar_t* skin;
    // Indexes 0..31 of the colour table, 0xAARRGGBB.
    std::array<std::uint32_t, 32> colors;
};

// The few indexes the views read differ per theme; the rest are shared neutrals.
constexpr std::array<std::uint32_t, 32> table(std::uint32_t rowNormal, std::uint32_t rowHover, std::uint32_t rowSelected,
                                              std::uint32_t text, std::uint32_t missed, std::uint32_t background,
                                              std::uint32_t focus) {
    // Indexes not set below stay opaque mid grey. Text goes to both 1 and 13, so the two can't
    // differ within a theme.
    std::array<std::uint32_t, 32> c{};
    for (auto& v : c) v = 0xFF808080u;
    c[0] = background;
    c[1] = text;
    c[10] = rowNormal;
    c[11] = rowHover;
    c[12] = rowSelected;
    c[13] = text;
    c[20] = focus;
    c[26] = missed;
    return c;
}

// The order matters: the first row is what `current` falls back to, and a row's position is also
// its slot in the focus picture cache.
const ThemeColors kThemes[] = {
    {L"SKIN_DEFAULT", table(0xFFFFFFFF, 0xFFF2F2F2, 0xFFE1EEFA, 0xFF000000, 0xFFD0021B, 0xFFFFFFFF, 0xFF0F6FC6)},
    {L"SKIN_LIGHT", table(0xFFFFFFFF, 0xFFF2F2F2, 0xFFE1EEFA, 0xFF000000, 0xFFD0021B, 0xFFFFFFFF, 0xFF0F6FC6)},
    {L"SKIN_DARK", table(0xFF2B2D2E, 0xFF37393A, 0xFF1F3A52, 0xFFF7F8F9, 0xFFFF6B6B, 0xFF202122, 0xFF5AA9F0)},
    {L"SKIN_DISTINCT", table(0xFFFFFFFF, 0xFFE8E8E8, 0xFFC7DFF7, 0xFF000000, 0xFFB00014, 0xFFFFFFFF, 0xFF003E80)},
    {L"SKIN_HIGHCONTRAST", table(0xFF000000, 0xFF1A1A1A, 0xFF00007F, 0xFFFFFFFF, 0xFFFFFF00, 0xFF000000, 0xFFFFFF00)},
};

// An unknown skin name gets the first row. The result must refer to an element of `kThemes`
// itself, not to a copy, because `GetCurFocusRectanglePic` works out an index from its address.
const ThemeColors& current() {
    const std::wstring& skin = client::lum::theme();
    for (const auto& t : kThemes)
        if (skin == t.skin) return t;
    return kThemes[0];
}

}  // namespace

bool SkinColorUtils::IsDefaultTheme() { return client::lum::theme() == L"SKIN_DEFAULT"; }

bool SkinColorUtils::IsDistinctTheme() { return client::lum::theme() == L"SKIN_DISTINCT"; }

std::wstring SkinColorUtils::GetCurrentThemeSkinRes() { return client::lum::theme(); }

// An index outside 0..31 gives 0, which can't be mistaken for a table colour: those all have alpha
// 0xFF.
std::uint32_t SkinColorUtils::GetThemeSkinColor(int index) {
    if (index < 0 || index >= 32) return 0;
    return current().colors[static_cast<std::size_t>(index)];
}

LumPicture SkinColorUtils::GetCurFocusRectanglePic() {
    const ThemeColors& t = current();
    // One shared picture per theme: the colour of the theme's focus rectangle.
    static std::pair<const ThemeColors*, LumPicture> cache[std::size(kThemes)];
    // The distance from the start of `kThemes` is the slot, so SKIN_DARK, the third row, uses slot
    // 2. Sizing the cache by `kThemes` gives a newly added theme its slot without further change.
    auto& slot = cache[static_cast<std::size_t>(&t - kThemes)];
    // Built on the first request for a theme; later calls hand out the same picture object, so a
    // change made through one holder would show for all of them.
    if (!slot.second) {
        auto picture = std::make_shared<LumPictureData>();
        picture->isColor = true;
        picture->color = t.colors[20];
        slot = {&t, std::move(picture)};
    }
    return slot.second;
}
