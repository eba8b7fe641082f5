/*
 * Turns XML resources (layout bundles, overlays, string tables and menus) into plain structures,
 * and gives up at the first fault instead of returning half a document. For bundles and overlays,
 * parseDocument runs a Parser that walks sections and entries, turns each attribute name into an
 * id, percent-decodes the value and checks it against the kind known for that id. Values stay text
 * in the result; the parse functions that checked them also serve whoever reads them later. The
 * attribute table is shared by the whole process and guarded by its own mutex. String tables and
 * menus skip it and share just the opening of the XML.
 */
#include "client/lum/bundleparser.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <pugixml.hpp>
#include <unordered_map>

#include "orlimutils/stringutils.h"

namespace client::lum {
namespace {

// An id is the index into both names and kinds, and ids leads back from the name. Rows are added
// and never removed, so an id keeps its name and kind as long as the process runs.
struct AttrTable {
    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<AttrKind> kinds;
    std::unordered_map<std::string, AttrId> ids;

    AttrTable() {
        // The order gives the ids: "class" gets 0, "ID" gets 1, and so on. It has to agree with
        // the constants in attr, so a new row needs its constant at the same place.
        static const std::pair<const char*, AttrKind> kFixed[] = {
            {"class", AttrKind::Class}, {"ID", AttrKind::Number}, {"Rect", AttrKind::Quad},
            {"Style", AttrKind::Number}, {"ExStyle", AttrKind::Number}, {"Layout", AttrKind::Number},
            {"AdvStyle", AttrKind::Number}, {"Font", AttrKind::Font}, {"Text", AttrKind::Text},
            {"AccText", AttrKind::Text}, {"Hint", AttrKind::Text}, {"Prompt", AttrKind::Text},
            {"TextColor", AttrKind::Color}, {"NormalTextColor", AttrKind::Color},
            {"HighlightTextColor", AttrKind::Color}, {"DownTextColor", AttrKind::Color},
            {"FocusTextColor", AttrKind::Color}, {"DisableTextColor", AttrKind::Color},
            {"GrayTextColor", AttrKind::Color}, {"TextFormat", AttrKind::Number},
            {"CaptionTextFormat", AttrKind::Number}, {"ForePic", AttrKind::Picture}, {"BkPic", AttrKind::Picture},
            {"CheckPic", AttrKind::Picture}, {"PicWidth", AttrKind::Number}, {"PicHeight", AttrKind::Number},
            {"PicMargin", AttrKind::Number}, {"Alignment", AttrKind::Number}, {"DownOffsetX", AttrKind::Number},
            {"DownOffsetY", AttrKind::Number}, {"MinWidth", AttrKind::Number}, {"MaxWidth", AttrKind::Number},
            {"ItemHeight", AttrKind::Number}, {"Frame", AttrKind::Number}, {"margin", AttrKind::Quad},
            {"padding", AttrKind::Quad}, {"Color", AttrKind::Color}, {"FileName", AttrKind::Text},
            {"FrameNum", AttrKind::Number}, {"Left", AttrKind::Number}, {"Top", AttrKind::Number},
            {"Right", AttrKind::Number}, {"Bottom", AttrKind::Number}, {"MultiDPI", AttrKind::Number},
            {"Valid", AttrKind::Number}, {"Alpha", AttrKind::Number}, {"Tag", AttrKind::Text},
            {"ButtonHeight", AttrKind::Number}, {"ThumbTop", AttrKind::Number}, {"ThumbBottom", AttrKind::Number},
        };
        // Catches a row too many or too few, but not two rows that changed places.
        static_assert(sizeof kFixed / sizeof kFixed[0] == attr::kFixedCount);
        for (const auto& [name, kind] : kFixed) add(name, kind);
        // Frame attributes.
        for (const char* name : {"OutterLeft", "OutterTop", "OutterRight", "OutterBottom", "CaptionHeight",
                                 "CaptionLeftMargin", "CaptionRightMargin", "SysLeft", "CloseLeft", "MaxLeft",
                                 "MinLeft", "HelpLeft", "InnerLeft", "InnerTop", "InnerRight", "InnerBottom",
                                 "SBWidth", "SBButtonHeight", "SBThumbMin"})
            add(name, AttrKind::Number);
        // Names are listed here for the sake of their kind: one first met in a document is taken
        // as text, and its value goes unchecked.
        for (const char* name : {"OutterBk", "CaptionBk", "CloseBk", "MaxBk", "MinBk", "HelpBk", "InnerBk", "SBBk",
                                 "SizeBoxBk"})
            add(name, AttrKind::Picture);
        for (const char* name : {"CaptionTextColor", "CaptionActiveTextColor"}) add(name, AttrKind::Color);
        add("CaptionFont", AttrKind::Font);
    }

    // The caller holds the mutex, except for the constructor, which runs before the table can be
    // shared. The name must be new: emplace would keep the old id while the two vectors grew by a
    // row.
    AttrId add(const std::string& name, AttrKind kind) {
        auto id = static_cast<AttrId>(names.size());
        names.push_back(name);
        kinds.push_back(kind);
        ids.emplace(name, id);
        return id;
    }
};

// Built on first use; the language makes other threads wait until the constructor is done.
AttrTable& attrTable() {
    static AttrTable table;
    return table;
}

int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Cuts spaces and tabs only, so a line break stays and makes a number invalid. The result is a
// view into the caller's text.
std::wstring_view trim(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
    return text;
}

// Entry names: "L" and a decimal number.
std::optional<std::uint32_t> entryNumber(const char* name) {
    // "L" alone is refused. Leading zeros pass, so L007 and L7 are the same entry.
    if (name[0] != 'L' || name[1] == '\0') return std::nullopt;
    std::uint64_t value = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        // Tested after each digit, so the value is within 32 bits before the next multiplication
        // and cannot overflow. L4294967295 passes, L4294967296 does not.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Compares with case. An overlay entry does not say which section it changes, so there the classes
// of the three bundle sections all pass.
bool knownClass(std::wstring_view value, Section section) {
    static const wchar_t* const kWnd[] = {L"manage", L"window", L"pushbutton", L"static",
                                          L"edit",   L"scrollbox", L"listbox", L"menuitem"};
    static const wchar_t* const kPic[] = {L"clr", L"bmp", L"scrollbar"};
    auto in = [&](auto& list) {
        for (const wchar_t* name : list)
            if (value == name) return true;
        return false;
    };
    switch (section) {
    case Section::Wnd: return in(kWnd);
    case Section::Pic: return in(kPic);
    case Section::Frame: return value == L"form";
    case Section::Overlay: return in(kWnd) || in(kPic) || value == L"form";
    }
    return false;
}

// Text accepts everything, and that includes attributes whose names the table did not know
// beforehand.
bool validValue(AttrId id, std::wstring_view value, Section section) {
    switch (attrKind(id)) {
    case AttrKind::Text: return true;
    case AttrKind::Number: return parseNumber(value).has_value();
    case AttrKind::Picture: return parsePicture(value).has_value();
    case AttrKind::Color: return parseColor(value).has_value();
    case AttrKind::Quad: return parseQuad(value).has_value();
    case AttrKind::Font: return parseFont(value).has_value();
    case AttrKind::Class: return knownClass(value, section);
    }
    return false;
}

// Serves one document. Each method returns false on a fault and its callers pass that straight up,
// so reading ends at the first one.
struct Parser {
    ParsedDocument document;
    std::string error;

    bool fail(std::string message) {
        // The first message is kept, as it is the one closest to the cause.
        if (error.empty()) error = std::move(message);
        return false;
    }

    bool readAttrs(const pugi::xml_node& node, ParsedEntry& entry) {
        for (const auto& a : node.attributes()) {
            AttrId id = internAttr(a.name());
            auto decoded = percentDecode(orlim::toWideString(a.value()));
            if (!decoded) return fail(std::string("bad percent escape in ") + node.name() + "/" + a.name());
            // The check sees the decoded value, so "%23FF0000" is a valid colour. The message
            // shows the raw text, which is what can be searched for in the document.
            if (!validValue(id, *decoded, entry.section))
                return fail(std::string("bad value of ") + node.name() + "/" + a.name() + ": '" + a.value() + "'");
            bool replaced = false;
            // An id is held once per entry. When it comes again, the later value replaces the
            // earlier one at its old position.
            for (auto& existing : entry.attrs)
                if (existing.id == id) existing.value = *decoded, replaced = true;
            if (!replaced) entry.attrs.push_back({id, std::move(*decoded)});
        }
        return true;
    }

    bool hasAttr(const ParsedEntry& entry, AttrId id) const {
        for (const auto& a : entry.attrs)
            if (a.id == id) return true;
        return false;
    }

    // Flattens the tree into document.entries, with each parent placed before its children and
    // named by index. L1 holding L2 and L3, followed by L4, gives the parents -1, 0, 0, -1. The
    // nested flag permits entries inside entries, and bundle makes a class compulsory.
    bool readEntries(const pugi::xml_node& parentNode, Section section, int parent, bool nested, bool bundle) {
        for (const auto& node : parentNode.children()) {
            if (node.type() != pugi::node_element) continue;
            auto number = entryNumber(node.name());
            if (!number) return fail(std::string("unknown entry <") + node.name() + ">");
            ParsedEntry entry;
            entry.number = *number;
            entry.section = section;
            entry.parent = parent;
            if (!readAttrs(node, entry)) return false;
            // Overlay entries may leave the class out; in a bundle each entry must name one.
            if (bundle && !hasAttr(entry, attr::Class))
                return fail(std::string("entry <") + node.name() + "> has no class");
            // Children refer to the index and not to the entry's address, because the vector may
            // move its elements as it grows.
            int index = static_cast<int>(document.entries.size());
            document.entries.push_back(std::move(entry));
            bool hasChildren = false;
            // Counts elements only, so a comment or text inside a flat entry is no fault.
            for (const auto& child : node.children())
                if (child.type() == pugi::node_element) hasChildren = true;
            if (hasChildren) {
                if (!nested) return fail(std::string("entry <") + node.name() + "> may not hold entries");
                if (!readEntries(node, section, index, true, bundle)) return false;
            }
        }
        return true;
    }

    // Reads the texts outside the layout. A message number that comes twice keeps its last text,
    // while menu items and popups are appended, so their order and repeats survive.
    bool readWinres(const pugi::xml_node& winres) {
        for (const auto& group : winres.children()) {
            if (group.type() != pugi::node_element) continue;
            std::string_view name = group.name();
            if (name != "message" && name != "menu" && name != "menupop")
                return fail("unknown winres section <" + std::string(name) + ">");
            for (const auto& item : group.children()) {
                if (item.type() != pugi::node_element) continue;
                auto number = entryNumber(item.name());
                if (!number) return fail(std::string("unknown entry <") + item.name() + ">");
                // A missing text attribute reads as an empty string and is accepted.
                auto text = percentDecode(orlim::toWideString(item.attribute("text").value()));
                if (!text) return fail(std::string("bad percent escape in ") + item.name() + "/text");
                if (name == "message") {
                    document.messages[*number] = std::move(*text);
                } else if (name == "menu") {
                    document.menuItems.emplace_back(*number, std::move(*text));
                } else {
                    // A popup is identified by its source text. Its entry number must be well
                    // formed but is not stored.
                    auto source = percentDecode(orlim::toWideString(item.attribute("source").value()));
                    if (!source) return fail(std::string("bad percent escape in ") + item.name() + "/source");
                    document.menuPopups.emplace_back(std::move(*source), std::move(*text));
                }
            }
        }
        return true;
    }

    bool parse(std::string_view bytes, DocumentKind kind) {
        pugi::xml_document xml;
        pugi::xml_parse_result result =
            xml.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
        if (!result)
            return fail(std::string("not well-formed XML: ") + result.description() + " at offset " +
                        std::to_string(result.offset));
        pugi::xml_node root = xml.document_element();
        if (std::strcmp(root.name(), "lum") != 0) return fail(std::string("root is <") + root.name() + ">, not <lum>");
        // Neither attribute is checked; a missing one is left as an empty string.
        document.version = orlim::toWideString(root.attribute("version").value());
        document.localeId = orlim::toWideString(root.attribute("localid").value());
        for (const auto& section : root.children()) {
            if (section.type() != pugi::node_element) continue;
            std::string_view name = section.name();
            bool ok = false;
            // Each kind of document has its own sections, and one from the other kind is an error.
            // Only wnd may nest. A section may occur more than once, and its entries then join the
            // same list.
            if (kind == DocumentKind::Bundle) {
                if (name == "pic") ok = readEntries(section, Section::Pic, -1, false, true);
                else if (name == "frame") ok = readEntries(section, Section::Frame, -1, false, true);
                else if (name == "wnd") ok = readEntries(section, Section::Wnd, -1, true, true);
                else return fail("unknown section <" + std::string(name) + ">");
            } else {
                if (name == "lumres") ok = readEntries(section, Section::Overlay, -1, false, false);
                else if (name == "winres") ok = readWinres(section);
                else return fail("unknown section <" + std::string(name) + ">");
            }
            if (!ok) return false;
        }
        return true;
    }
};

}  // namespace

// Finds the id of a name or adds the name as text. Search and insertion happen under one lock, so
// two threads that meet a new name together get the same id.
AttrId internAttr(std::string_view name) {
    AttrTable& table = attrTable();
    std::lock_guard lock(table.mutex);
    auto it = table.ids.find(std::string(name));
    if (it != table.ids.end()) return it->second;
    if (table.names.size() >= 0xFFFF) return attr::Tag;  // a flood of made-up names: keep them as text
    return table.add(std::string(name), AttrKind::Text);
}

// Returns a copy, because another thread may add a name and move the strings once the lock is
// released. An unknown id gives an empty string.
std::string attrName(AttrId id) {
    AttrTable& table = attrTable();
    std::lock_guard lock(table.mutex);
    return id < table.names.size() ? table.names[id] : std::string();
}

// Takes the lock itself, and the mutex is not recursive, so it must not be called while the table
// is locked.
AttrKind attrKind(AttrId id) {
    AttrTable& table = attrTable();
    std::lock_guard lock(table.mutex);
    return id < table.kinds.size() ? table.kinds[id] : AttrKind::Text;
}

// Each escape gives one character with a code from 0 to 255: "%41b" becomes "Ab". Escapes are not
// joined as UTF-8, so "%C3%A9" gives two characters. An incomplete or non-hex escape fails the
// whole text.
std::optional<std::wstring> percentDecode(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: "%41" passes with i at 0 and size 3, "%4" does
        // not.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<wchar_t>(high * 16 + low));
        i += 2;
    }
    return out;
}

// Reads "#" with hex digits, or a decimal number with an optional sign. Surrounding blanks are
// ignored; other stray characters make it fail.
std::optional<std::int64_t> parseNumber(std::wstring_view text) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    if (text[0] == L'#') {
        text.remove_prefix(1);
        // Eight hex digits at most keep the value within 32 bits. It is never negative: #FFFFFFFF
        // gives 4294967295, not -1.
        if (text.empty() || text.size() > 8) return std::nullopt;
        std::int64_t value = 0;
        for (wchar_t c : text) {
            int digit = hexDigit(c);
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        return value;
    }
    bool negative = text[0] == L'-';
    if (negative || text[0] == L'+') text.remove_prefix(1);
    // Ten digits at most, leading zeros included, so the sum below cannot overflow 64 bits.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + (c - L'0');
    }
    // Ten digits still reach 9999999999, so the 32-bit limit is tested here. It applies before the
    // sign, which lets values down to -4294967295 through; callers with a narrower range test that
    // themselves.
    if (value > 0xFFFFFFFFll) return std::nullopt;
    return negative ? -value : value;
}

// Takes exactly four numbers. Blanks around each are fine, since parseNumber trims them.
std::optional<std::array<float, 4>> parseQuad(std::wstring_view text) {
    std::array<float, 4> out{};
    for (int i = 0; i < 4; ++i) {
        std::size_t comma = text.find(L',');
        // The first three numbers need a comma after them and the last must have none: "1,2,3"
        // fails at i = 2, "1,2,3,4,5" at i = 3.
        if ((i < 3) != (comma != std::wstring_view::npos)) return std::nullopt;
        auto value = parseNumber(text.substr(0, comma));
        // The limit also keeps each number in the range where a float holds whole numbers exactly.
        if (!value || *value < -100000 || *value > 100000) return std::nullopt;
        out[static_cast<std::size_t>(i)] = static_cast<float>(*value);
        text = comma == std::wstring_view::npos ? std::wstring_view() : text.substr(comma + 1);
    }
    return out;
}

// Needs "#" and one to six hex digits. Short forms are not widened: "#FFF" gives 0xFF000FFF, a
// blue-green and not white.
std::optional<std::uint32_t> parseColor(std::wstring_view text) {
    text = trim(text);
    if (text.empty() || text[0] != L'#' || text.size() > 7) return std::nullopt;
    auto value = parseNumber(text);
    if (!value) return std::nullopt;
    // The text has no place for alpha, so the colour is made fully opaque.
    return 0xFF000000u | static_cast<std::uint32_t>(*value & 0xFFFFFF);
}

std::optional<LumFont> parseFont(std::wstring_view text) {
    // Splits at the last colon, so a font name may hold colons itself. "Sans:12" gives the name
    // "Sans" and size 12.
    std::size_t colon = text.rfind(L':');
    if (colon == std::wstring_view::npos || colon == 0) return std::nullopt;
    auto size = parseNumber(text.substr(colon + 1));
    // The size must be from 1 to 1000, which also rules out a negative number.
    if (!size || *size <= 0 || *size > 1000) return std::nullopt;
    return LumFont{std::wstring(trim(text.substr(0, colon))), static_cast<float>(*size)};
}

// "null" gives 0, which is a valid value; an empty result means the text could not be read.
std::optional<std::uint32_t> parsePicture(std::wstring_view text) {
    if (trim(text) == L"null") return 0u;
    auto value = parseNumber(text);
    if (!value || *value < 0) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// Returns either the document or the error. What was read before a fault is dropped with the
// parser.
ParseResult parseDocument(std::string_view bytes, DocumentKind kind) {
    Parser parser;
    ParseResult result;
    if (parser.parse(bytes, kind))
        result.document = std::move(parser.document);
    else
        result.error = parser.error;
    return result;
}

namespace {

// Parses `bytes` into `xml` and returns its root element when it is a <rootName>; else an empty
// node, with the reason in `error`.
pugi::xml_node rootNamed(pugi::xml_document& xml, std::string_view bytes, const char* rootName, std::string* error) {
    // The returned node points into xml, so the caller owns that document and keeps it alive while
    // reading. Here and in the functions below, error may be null.
    pugi::xml_parse_result result = xml.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        if (error) *error = std::string("not well-formed XML: ") + result.description();
        return {};
    }
    pugi::xml_node root = xml.document_element();
    if (std::strcmp(root.name(), rootName) != 0) {
        if (error) *error = std::string("root is not <") + rootName + ">";
        return {};
    }
    return root;
}

}  // namespace

// Reads the <string> elements directly under the root and passes over other elements. One bad or
// missing id refuses the whole table.
std::optional<std::map<std::uint32_t, std::wstring>> parseStringTable(std::string_view bytes, std::string* error) {
    pugi::xml_document xml;
    pugi::xml_node root = rootNamed(xml, bytes, "stringtable", error);
    if (!root) return std::nullopt;
    std::map<std::uint32_t, std::wstring> strings;
    for (const auto& node : root.children("string")) {
        auto id = parseNumber(orlim::toWideString(node.attribute("id").value()));
        if (!id || *id < 0) {
            if (error) *error = "bad string id";
            return std::nullopt;
        }
        // The text is taken as it stands, without percent-decoding. A repeated id keeps the last
        // text, and an element without text gives an empty string.
        strings[static_cast<std::uint32_t>(*id)] = orlim::toWideString(node.child_value());
    }
    return strings;
}

namespace {

// Appends to out in document order and calls itself for popups. On failure out keeps what was read
// so far, so the caller has to discard it, as parseMenu does.
bool readMenuEntries(const pugi::xml_node& parent, std::vector<MenuEntry>* out, std::string* error) {
    for (const auto& node : parent.children()) {
        if (node.type() != pugi::node_element) continue;
        MenuEntry entry;
        const std::string_view name = node.name();
        if (name == "separator") {
            entry.kind = MenuEntry::Kind::Separator;
        } else if (name == "item") {
            auto id = parseNumber(orlim::toWideString(node.attribute("id").value()));
            // Ids must fit 16 bits, the width WM_COMMAND has for them: 65535 passes, 65536 does
            // not. A missing id is an error too.
            if (!id || *id < 0 || *id > 0xFFFF) {
                if (error) *error = "bad menu item id";
                return false;
            }
            entry.id = static_cast<std::uint32_t>(*id);
            entry.text = orlim::toWideString(node.attribute("text").value());
        } else if (name == "popup") {
            entry.kind = MenuEntry::Kind::Popup;
            entry.text = orlim::toWideString(node.attribute("text").value());
            // The children are filled in before the popup is moved into out, so out receives
            // complete popups only.
            if (!readMenuEntries(node, &entry.children, error)) return false;
        } else {
            if (error) *error = "unexpected <" + std::string(name) + "> in a menu";
            return false;
        }
        out->push_back(std::move(entry));
    }
    return true;
}

}  // namespace

// A <menu> without entries gives an empty list; an empty result is kept for failure.
std::optional<std::vector<MenuEntry>> parseMenu(std::string_view bytes, std::string* error) {
    pugi::xml_document xml;
    pugi::xml_node root = rootNamed(xml, bytes, "menu", error);
    if (!root) return std::nullopt;
    std::vector<MenuEntry> entries;
    if (!readMenuEntries(root, &entries, error)) return std::nullopt;
    return entries;
}

}  // namespace client::lum
