// The module's embedded resources as data: every layout object with its class, id, rectangle and
// start state; every picture file an entry or a skin names is in the module, except the three
// files the module does not carry; the colour entries.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/lum/bundleparser.h"
#include "client/lum/resourcemodel.h"
#include "client/lum/resourcetable.h"
#include "orlimutils/stringutils.h"
#include "tests/support/moduleresources.h"

namespace chtest {
namespace {

using client::lum::attr::FileName;
using client::lum::Entry;
using client::lum::ResourceModel;

// These tests read the resources embedded in the module and compare them with expected values,
// without creating any window. The module is opened once for the suite, and its documents are then
// parsed on demand: the main bundle into a model that can be searched by number, skins and
// language overlays as plain entry lists. Layout, nesting, colour and scroll bar tests search the
// model, while the picture and language tests walk the parsed entries directly. The tests only
// read the shared module, so their order does not matter.
class EmbeddedResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_resources = new ModuleResources();
        s_module = s_resources->module();
    }
    // s_module was obtained from s_resources, so both are cleared together and no stale handle
    // remains after the suite.
    static void TearDownTestSuite() {
        delete s_resources;
        s_resources = nullptr;
        s_module = nullptr;
    }

    // A resource that is not found gives an empty view, so the caller sees missing data and not a
    // null pointer.
    static std::string_view bytes(const char* type, const std::string& name) {
        auto resource = client::lum::findResource(s_module, type, name);
        return resource ? resource->bytes : std::string_view();
    }
    // Parses one document stored under resource type "23". A failure is recorded with EXPECT
    // because ASSERT cannot be used in a function that returns a value; the caller then goes on
    // with an empty document, and the test is already marked as failed.
    static client::lum::ParsedDocument parse(const std::string& name, client::lum::DocumentKind kind) {
        auto result = client::lum::parseDocument(bytes("23", name), kind);
        EXPECT_TRUE(result.document) << name << ": " << result.error;
        return result.document ? std::move(*result.document) : client::lum::ParsedDocument{};
    }
    // Builds a fresh model from the main bundle for each caller. The result can be null after a
    // failure, so callers assert it before they search it.
    static std::shared_ptr<ResourceModel> bundle() {
        std::string error;
        auto model = ResourceModel::fromBundle(s_module, parse("LUMRES.XML", client::lum::DocumentKind::Bundle), &error);
        EXPECT_TRUE(model) << error;
        return model;
    }

    // Both are null outside the suite's run. The object owns the opened module, and the handle
    // beside it is only borrowed.
    static ModuleResources* s_resources;
    static HINSTANCE s_module;
};
ModuleResources* EmbeddedResources::s_resources = nullptr;
HINSTANCE EmbeddedResources::s_module = nullptr;

// One expected row. The last two fields stand for single bits of the entry's window style, not for
// separate attributes.
struct LayoutObject {
    UINT object;
    const char* cls;
    UINT controlId;  // 0: none
    RECTF rect;
    bool shown;
    bool tabStop;
};

// Rectangles are given as left, top, right, bottom. A nested object does not start again at 0,0:
// 53489 at {308,403,362,457} lies inside its parent 53486 at {140,403,392,457}, so moving a parent
// means changing the rows of its children too. The control id is a separate number, though it may
// equal the object number, as for 53195.
const LayoutObject kLayoutObjects[] = {
    {50088, "manage", 0, {0,0,309,480}, true, false},
    {50091, "manage", 0, {0,0,312,480}, true, false},
    {50105, "manage", 0, {0,0,1,1}, false, false},
    {50106, "window", 0, {0,0,1,1}, false, false},
    {50107, "manage", 0, {0,0,391,56}, true, false},
    {53436, "manage", 0, {0,0,148,150}, false, true},
    {53454, "manage", 0, {0,0,205,300}, false, true},
    {53476, "manage", 0, {0,0,500,600}, true, false},
    {53337, "manage", 0, {0,0,81,62}, false, false},
    {53338, "listbox", 0, {0,0,81,62}, true, false},
    {50089, "window", 50090, {0,0,309,480}, true, false},
    {53345, "window", 0, {0,0,309,480}, true, false},
    {50101, "window", 0, {0,0,312,480}, true, false},
    {53023, "window", 0, {0,0,312,30}, true, false},
    {53449, "pushbutton", 53452, {0,0,50,30}, true, true},
    {53451, "pushbutton", 53453, {56,0,136,30}, true, true},
    {53350, "pushbutton", 53405, {286,6,304,24}, false, true},
    {53195, "window", 53195, {0,0,312,480}, true, false},
    {53215, "window", 0, {0,0,312,121}, true, false},
    {53203, "window", 0, {111,59,201,149}, true, false},
    {53212, "window", 53217, {24,141,288,177}, true, false},
    {53213, "static", 53213, {24,141,288,177}, true, false},
    {53216, "window", 53219, {24,186,288,231}, true, false},
    {53211, "static", 53211, {24,186,288,231}, true, false},
    {50099, "window", 50100, {-1,28,311,480}, true, false},
    {50140, "scrollbox", 53181, {-1,28,311,480}, true, false},
    {50141, "window", 0, {-1,28,311,482}, true, true},
    {53354, "window", 53406, {0,0,312,480}, false, false},
    {53374, "pushbutton", 53423, {286,6,302,22}, true, true},
    {53431, "window", 0, {0,30,312,480}, true, false},
    {53380, "edit", 53404, {85,30,235,59}, true, true},
    {53359, "pushbutton", 53424, {240,37,258,55}, true, true},
    {53391, "pushbutton", 53427, {126,392,182,448}, true, true},
    {50108, "window", 50109, {0,0,391,56}, true, false},
    {50115, "static", 50116, {9,24,17,32}, true, false},
    {53071, "window", 53091, {29,0,67,56}, true, false},
    {53072, "window", 53073, {29,12,65,48}, true, false},
    {52024, "window", 40003, {67,10,257,30}, true, false},
    {50112, "static", 50113, {73,10,247,30}, true, false},
    {52025, "window", 40002, {67,30,257,46}, true, false},
    {50158, "static", 50159, {73,30,257,46}, true, false},
    {53251, "window", 53252, {257,9,325,48}, true, false},
    {50114, "static", 50120, {257,9,325,48}, true, false},
    {53307, "window", 53307, {333,18,353,38}, true, false},
    {53249, "window", 53250, {372,21,386,35}, true, false},
    {53245, "static", 53246, {372,21,386,35}, true, false},
    {50156, "pushbutton", 50155, {344,12,376,44}, false, false},
    {50145, "pushbutton", 50149, {0,0,391,56}, true, false},
    {53438, "static", 0, {62,4,82,14}, true, false},
    {53439, "menuitem", 53444, {14,14,134,44}, true, true},
    {53440, "menuitem", 53445, {14,44,134,74}, true, true},
    {53441, "menuitem", 53446, {14,74,134,104}, true, true},
    {53443, "menuitem", 53447, {14,104,134,134}, true, true},
    {53456, "static", 0, {90,4,110,14}, true, false},
    {53458, "menuitem", 53467, {14,14,191,44}, true, true},
    {53477, "window", 0, {0,0,500,600}, true, false},
    {53514, "window", 53519, {0,0,500,600}, false, false},
    {53478, "window", 53496, {198,100,302,204}, true, false},
    {53479, "static", 53497, {20,212,480,244}, true, false},
    {53481, "pushbutton", 53498, {229,246,274,271}, true, false},
    {53512, "static", 53513, {236,299,272,320}, true, false},
    {53482, "window", 0, {115,326,385,347}, true, false},
    {53485, "static", 53501, {115,326,175,347}, true, false},
    {53483, "static", 53500, {225,326,281,347}, true, false},
    {53484, "static", 53499, {331,326,385,347}, true, false},
    {53486, "window", 0, {140,403,392,457}, true, false},
    {53487, "pushbutton", 53493, {140,403,194,457}, true, true},
    {53488, "pushbutton", 53494, {224,403,278,457}, true, true},
    {53489, "pushbutton", 53495, {308,403,362,457}, true, true},
    {53509, "pushbutton", 53511, {385,403,439,457}, false, true},
    {54010, "pushbutton", 54013, {365,403,419,457}, false, true},
    {53515, "window", 53520, {0,0,500,600}, true, false},
    {53516, "static", 0, {215,262,285,338}, true, false},
    {53518, "static", 0, {182,328,315,360}, true, false},
    {53378, "pushbutton", 53392, {46,90,96,140}, true, true},
    {53383, "pushbutton", 53393, {130,90,180,140}, true, true},
    {53384, "pushbutton", 53394, {214,90,264,140}, true, true},
    {53379, "pushbutton", 53395, {46,162,96,212}, true, true},
    {53385, "pushbutton", 53396, {130,162,180,212}, true, true},
    {53386, "pushbutton", 53397, {214,162,264,212}, true, true},
    {53381, "pushbutton", 53398, {46,234,96,284}, true, true},
    {53387, "pushbutton", 53399, {130,234,180,284}, true, true},
    {53388, "pushbutton", 53400, {214,234,264,284}, true, true},
    {53382, "pushbutton", 53402, {46,306,96,356}, true, true},
    {53389, "pushbutton", 53401, {130,306,180,356}, true, true},
    {53390, "pushbutton", 53403, {214,306,264,356}, true, true},
    {53459, "menuitem", 53468, {14,44,191,74}, true, true},
    {53460, "menuitem", 53469, {14,74,191,104}, true, true},
    {53461, "menuitem", 53470, {14,104,191,134}, true, true},
    {53462, "menuitem", 53471, {14,134,191,164}, true, true},
    {53463, "menuitem", 53472, {14,164,191,194}, true, true},
    {53464, "menuitem", 53473, {14,194,191,224}, true, true},
    {53465, "menuitem", 53474, {14,224,191,254}, true, true},
    {53466, "menuitem", 53475, {14,254,191,284}, true, true},
};

// The loop walks the table, not the bundle, so a newly added layout object is covered once it has
// a row above. SCOPED_TRACE puts the object number into the message of any failure.
TEST_F(EmbeddedResources, EveryLayoutObjectHasItsClassIdRectangleAndStartState) {
    auto model = bundle();
    ASSERT_TRUE(model);
    for (const auto& o : kLayoutObjects) {
        SCOPED_TRACE(o.object);
        const Entry* entry = model->find(o.object);
        // The checks below dereference the entry, so a missing object ends the test here, and the
        // rows after it are not compared in that run.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->section, client::lum::Section::Wnd);
        // The model keeps class names as wide text, while the table uses narrow literals, hence
        // the conversion.
        EXPECT_EQ(orlim::toNarrowString(entry->className), o.cls);
        EXPECT_EQ(entry->ctrlId, o.controlId);
        EXPECT_FLOAT_EQ(entry->rect.left, o.rect.left);
        EXPECT_FLOAT_EQ(entry->rect.top, o.rect.top);
        EXPECT_FLOAT_EQ(entry->rect.right, o.rect.right);
        EXPECT_FLOAT_EQ(entry->rect.bottom, o.rect.bottom);
        // The mask leaves either zero or the flag's own bit value, so it is turned into a bool
        // before it is compared with the table.
        EXPECT_EQ((entry->style & WS_VISIBLE) != 0, o.shown);
        EXPECT_EQ((entry->style & WS_TABSTOP) != 0, o.tabStop);
    }
}

// Checks direct parents only, one link per row. Deeper nesting is covered by chaining rows: 53380
// sits in 53431, which sits in 53354, and 50141 sits in 50140, which sits in 50099.
TEST_F(EmbeddedResources, LayoutsNestAsTheirRootsSay) {
    auto model = bundle();
    ASSERT_TRUE(model);
    struct Case {
        UINT object;
        UINT parent;
    } const cases[] = {{50089, 50088}, {53345, 50089}, {50101, 50091}, {53449, 53023}, {53451, 53023},
                       {50141, 50140}, {50140, 50099}, {53380, 53431}, {53431, 53354}, {50106, 50105},
                       {50145, 50108}, {50112, 52024}, {53439, 53436}, {53466, 53454}, {53516, 53515},
                       {53489, 53486}, {53338, 53337}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        const Entry* entry = model->find(c.object);
        // Both pointers are tested at once, because a root entry may be found and still have no
        // parent to read a number from.
        ASSERT_TRUE(entry && entry->parent);
        EXPECT_EQ(entry->parent->number, c.parent);
    }
}

// Collects the entries of the main bundle and of the seven skins, then looks up each file name
// they mention. The absent files are checked in both directions: they must not be found in the
// module, and each must still be named by some entry. Embedding one of them, or dropping its last
// use, therefore means updating the set.
TEST_F(EmbeddedResources, EveryNamedPictureFileIsEmbeddedExceptTheThreeAbsentOnes) {
    const std::set<std::string> absent = {"img-popover-bg.png", "popup_triangel_dark.svg", "lum_menu_bg.png"};
    // Each source is a label for failure messages and a pointer to an entry list owned by a local
    // document, so those documents must live until the loop below has ended.
    std::vector<std::pair<std::string, const std::vector<client::lum::ParsedEntry>*>> sources;
    auto bundleDoc = parse("LUMRES.XML", client::lum::DocumentKind::Bundle);
    sources.emplace_back("LUMRES.XML", &bundleDoc.entries);
    std::vector<client::lum::ParsedDocument> skins;
    for (const char* skin : {"SKIN_DEFAULT", "SKIN_DARK", "SKIN_LIGHT", "SKIN_DISTINCT", "SKIN_HIGHCONTRAST",
                             "SKIN_ACCESSIBILITY_ENABLED", "SKIN_ACCESSIBILITY_DISABLED"})
        skins.push_back(parse(skin, client::lum::DocumentKind::Overlay));
    // The pointers are taken only after all skins have been added. Growing the vector moves its
    // documents to new storage, and an address taken earlier would then dangle.
    for (std::size_t i = 0; i < skins.size(); ++i) sources.emplace_back("skin", &skins[i].entries);

    std::set<std::string> missingSeen;
    for (const auto& [source, entries] : sources)
        for (const auto& entry : *entries)
            for (const auto& a : entry.attrs) {
                // Other attributes carry no picture name and are skipped, so an entry without a
                // file adds nothing.
                if (a.id != FileName) continue;
                std::string file = orlim::toNarrowString(a.value);
                SCOPED_TRACE(source + " L" + std::to_string(entry.number) + " " + file);
                auto picture = client::lum::findResource(s_module, "LUMPIC", file);
                if (absent.count(file)) {
                    EXPECT_FALSE(picture);
                    // A set is used because several entries or skins may name the same file, and
                    // only whether it was seen matters.
                    missingSeen.insert(file);
                } else {
                    ASSERT_TRUE(picture);
                    EXPECT_GT(picture->bytes.size(), 0u);
                }
            }
    EXPECT_EQ(missingSeen, absent) << "each absent file is named somewhere";
}

TEST_F(EmbeddedResources, PictureNamesIgnoreCase) {
    for (const char* name : {"btn_dailpad_1.svg", "BTN_DAILPAD_1.SVG", "Btn_Dailpad_1.Svg"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(client::lum::findResource(s_module, "LUMPIC", name));
    }
    // The extension is part of the name: the same stem with .png does not find the .svg picture.
    EXPECT_FALSE(client::lum::findResource(s_module, "LUMPIC", "btn_dailpad_1.png"));
}

TEST_F(EmbeddedResources, ColourEntriesCarryTheirColours) {
    auto model = bundle();
    ASSERT_TRUE(model);
    struct Case {
        UINT id;
        // The value is written as alpha, red, green, blue, one byte each, so 0xFFFFFF00 is opaque
        // yellow and 0xFFFF0000 opaque red.
        std::uint32_t argb;
    } const cases[] = {{20034, 0xFFFFFFFF}, {53205, 0xFFF2F2F2}, {53210, 0xFFFFFF00}, {53214, 0xFFFF0000},
                       {53306, 0xFFF5F5F6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Entry* entry = model->find(c.id);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->className, L"clr");
        // The colour is stored as text in an attribute. A null pointer means that the entry lacks
        // it, which is asserted before the text is parsed.
        const std::wstring* color = entry->find(client::lum::attr::Color);
        ASSERT_TRUE(color);
        EXPECT_EQ(client::lum::parseColor(*color), c.argb);
    }
}

// Both strips are held to the same four numbers, so a change to the parts of one has to be made to
// the other as well.
TEST_F(EmbeddedResources, ScrollBarStripsDescribeTheirParts) {
    auto model = bundle();
    ASSERT_TRUE(model);
    for (UINT id : {53344u, 54007u}) {
        SCOPED_TRACE(id);
        const Entry* entry = model->find(id);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->className, L"scrollbar");
        // A missing attribute and a text that is not a number both give -1. None of the expected
        // values is negative, so either case shows up as a failed comparison and not as a null
        // dereference.
        auto number = [&](client::lum::AttrId a) {
            const std::wstring* v = entry->find(a);
            return v ? client::lum::parseNumber(*v).value_or(-1) : -1;
        };
        EXPECT_EQ(number(client::lum::attr::FrameNum), 5);
        EXPECT_EQ(number(client::lum::attr::ButtonHeight), 7);
        EXPECT_EQ(number(client::lum::attr::ThumbTop), 6);
        EXPECT_EQ(number(client::lum::attr::ThumbBottom), 6);
    }
}

// The English overlay is the reference, and every other language must touch the same entries,
// attributes and messages. The translated values themselves are not compared. A text added to one
// language therefore has to be added to all of them.
TEST_F(EmbeddedResources, EveryLanguageOverlayChangesTheSameAttributes) {
    const char* tags[] = {"AR", "BG", "CA", "CS", "DA", "DE", "EL", "EN", "ES", "FI", "FR",
                          "HE", "HR", "HU", "IT", "JP", "KO", "NB", "NL", "PL", "PT-BR", "PT-PT",
                          "RO", "RU", "SK", "SL", "SR", "SV", "TH", "TR", "ZH-CN", "ZH-TW"};
    auto english = parse("LUMRES_EN", client::lum::DocumentKind::Overlay);
    // Reduces an overlay to pairs of entry number and attribute id. As a set it ignores order and
    // repeats, so two overlays may list their entries differently and still be equal.
    auto keysOf = [](const client::lum::ParsedDocument& d) {
        std::set<std::pair<std::uint32_t, client::lum::AttrId>> keys;
        for (const auto& e : d.entries)
            for (const auto& a : e.attrs) keys.emplace(e.number, a.id);
        return keys;
    };
    // Only the ids are kept, since the message texts differ by language.
    auto messageIds = [](const client::lum::ParsedDocument& d) {
        std::set<std::uint32_t> ids;
        for (const auto& [id, text] : d.messages) ids.insert(id);
        return ids;
    };
    for (const char* tag : tags) {
        SCOPED_TRACE(tag);
        // The tag completes the resource name, for example LUMRES_PT-BR. EN is in the list too:
        // its comparisons are with itself, but the check for empty messages below still applies to
        // it.
        auto overlay = parse(std::string("LUMRES_") + tag, client::lum::DocumentKind::Overlay);
        EXPECT_EQ(keysOf(overlay), keysOf(english));
        EXPECT_EQ(messageIds(overlay), messageIds(english));
        // Menu items are compared by number only, so a difference in their content between
        // languages does not fail here.
        EXPECT_EQ(overlay.menuItems.size(), english.menuItems.size());
        for (const auto& [id, text] : overlay.messages) EXPECT_FALSE(text.empty()) << id;
    }
}

}  // namespace
}  // namespace chtest
