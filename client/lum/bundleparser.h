// Parsing of the toolkit's XML resources: the layout bundle, language overlays and skins. One pass
// with pugixml into plain entries; values are percent-decoded and checked (numbers decimal or "#"
// hexadecimal, colours "#RRGGBB", rectangles four numbers, fonts "face:size", pictures a number or
// "null"). Any fault rejects the whole document. No state; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lum/lumtypes.h"

namespace client::lum {

enum class Section : std::uint8_t { Pic, Frame, Wnd, Overlay };

// Attribute names are interned: the ids below are fixed, others are added as they are met.
using AttrId = std::uint16_t;
AttrId internAttr(std::string_view name);
std::string attrName(AttrId id);
namespace attr {
enum : AttrId {
    Class, ID, Rect, Style, ExStyle, Layout, AdvStyle, Font, Text, AccText, Hint, Prompt,
    TextColor, NormalTextColor, HighlightTextColor, DownTextColor, FocusTextColor, DisableTextColor,
    GrayTextColor, TextFormat, CaptionTextFormat, ForePic, BkPic, CheckPic, PicWidth, PicHeight,
    PicMargin, Alignment, DownOffsetX, DownOffsetY, MinWidth, MaxWidth, ItemHeight, Frame, Margin,
    Padding, Color, FileName, FrameNum, Left, Top, Right, Bottom, MultiDPI, Valid, Alpha, Tag,
    ButtonHeight, ThumbTop, ThumbBottom,
    kFixedCount
};
}

enum class AttrKind : std::uint8_t { Text, Number, Picture, Color, Quad, Font, Class };
AttrKind attrKind(AttrId id);

struct ParsedAttr {
    AttrId id;
    std::wstring value;  // decoded
};

struct ParsedEntry {
    std::uint32_t number = 0;
    Section section = Section::Wnd;
    int parent = -1;  // index of the enclosing entry (window layouts only)
    std::vector<ParsedAttr> attrs;
};

struct ParsedDocument {
    std::wstring version;
    std::wstring localeId;
    std::vector<ParsedEntry> entries;  // document order
    std::map<std::uint32_t, std::wstring> messages;           // winres/message: string id -> text
    std::vector<std::pair<std::uint32_t, std::wstring>> menuItems;  // winres/menu, in order
    std::vector<std::pair<std::wstring, std::wstring>> menuPopups;  // winres/menupop: source, text
};

enum class DocumentKind { Bundle, Overlay };

struct ParseResult {
    std::optional<ParsedDocument> document;
    std::string error;  // set when document is empty
};

ParseResult parseDocument(std::string_view bytes, DocumentKind kind);

// "%XX" is the character with code XX; anything else stands for itself. Null for a "%" without two
// hexadecimal digits after it.
std::optional<std::wstring> percentDecode(std::wstring_view text);
// Decimal (optional "-") or "#" hexadecimal up to 32 bits.
std::optional<std::int64_t> parseNumber(std::wstring_view text);
std::optional<std::array<float, 4>> parseQuad(std::wstring_view text);
// "#RRGGBB" (shorter forms are zero-extended on the left) as an opaque 0xFFRRGGBB.
std::optional<std::uint32_t> parseColor(std::wstring_view text);
std::optional<LumFont> parseFont(std::wstring_view text);
// A picture reference: its id, or 0 for "null".
std::optional<std::uint32_t> parsePicture(std::wstring_view text);

// The string table resource: <stringtable><string id="N">text</string>...</stringtable>, raw text.
std::optional<std::map<std::uint32_t, std::wstring>> parseStringTable(std::string_view bytes, std::string* error);

// A menu resource: popups (with their items), items and separators, in order.
struct MenuEntry {
    enum class Kind : std::uint8_t { Item, Separator, Popup };
    Kind kind = Kind::Item;
    std::uint32_t id = 0;  // items only
    std::wstring text;     // items and popups, raw ("&" marks the access key)
    std::vector<MenuEntry> children;  // popups only

    bool operator==(const MenuEntry&) const = default;
};
// <menu><popup text=".."><item id="N" text=".."/><separator/>...</popup>...</menu>
std::optional<std::vector<MenuEntry>> parseMenu(std::string_view bytes, std::string* error);

}  // namespace client::lum
