// Broken bundles, overlays and skins: the load fails and says why in the transcript, what was
// loaded before stays, windows that cannot be made are not made.
#include <gtest/gtest.h>

#include "client/host/uilanguage.h"
#include "client/lum/resourcetable.h"
#include "client/lum/toolkit.h"
#include "client/record/transcript.h"
#include "lum/lumapp.h"
#include "lum/lumwindow.h"

namespace {

// Entry 10 is the window the tests create. Its child is found both by its entry number 11 and by
// its ID 12. The child's own text, "a b" once unescaped, shows only if no overlay replaces it.
const char kGood[] = R"(<?xml version="1.0" encoding="utf-8"?>
<lum version="20181218" encoding="utf-8">
  <pic><L1 class="clr" Color="#FF0000"/></pic>
  <frame/>
  <wnd>
    <L10 class="manage" Rect="0,0,100,50" Style="#10000000">
      <L11 class="static" ID="12" Rect="0,0,10,10" Text="a%20b" TextColor="#102030"/>
    </L10>
  </wnd>
</lum>)";

// Overlay entries are matched to the bundle by name, so L11 here replaces the child's text with
// "hello" and leaves its other attributes alone. %25 is the escape for a percent sign.
const char kOverlay[] = R"(<lum version="20181218" localid="1033"><lumres><L11 Text="hello"/></lumres>
<winres><message><L5 text="five%25d"/></message></winres></lum>)";

struct BadDocument {
    const char* name;
    const char* xml;
};

// Several cases give entry 10, the object the tests then try to create, so a bundle that was taken
// in partly before its error would show up as a window.
const BadDocument kBadBundles[] = {
    {"not well-formed", "<lum><pic><L1 class=\"clr\"></lum>"},
    {"unknown entry", "<lum><wnd><Window class=\"window\" Rect=\"0,0,1,1\"/></wnd></lum>"},
    {"unknown section", "<lum><windows/></lum>"},
    {"wrong root", "<layout><wnd/></layout>"},
    {"bad number", "<lum><wnd><L10 class=\"manage\" Rect=\"0,0,x,1\"/></wnd></lum>"},
    {"bad hexadecimal", "<lum><wnd><L10 class=\"manage\" Rect=\"0,0,1,1\" Style=\"#1G\"/></wnd></lum>"},
    {"truncated escape", "<lum><wnd><L10 class=\"manage\" Rect=\"0,0,1,1\" Text=\"50%2\"/></wnd></lum>"},
    {"lone percent", "<lum><wnd><L10 class=\"manage\" Rect=\"0,0,1,1\" Text=\"%\"/></wnd></lum>"},
    {"no class", "<lum><wnd><L10 Rect=\"0,0,1,1\"/></wnd></lum>"},
    {"unknown class", "<lum><wnd><L10 class=\"slider\" Rect=\"0,0,1,1\"/></wnd></lum>"},
    {"repeated entry", "<lum><wnd><L10 class=\"manage\" Rect=\"0,0,1,1\"><L10 class=\"window\" Rect=\"0,0,1,1\"/></L10></wnd></lum>"},
    {"bad picture", "<lum><wnd><L10 class=\"manage\" Rect=\"0,0,1,1\" BkPic=\"none\"/></wnd></lum>"},
    {"empty", ""},
};

// Some skins hold a valid change beside the broken part: "unknown entry" recolours L11 before it
// reaches L999. If changes were applied while reading, the white text colour would remain after
// the failure.
const BadDocument kBadSkins[] = {
    {"not well-formed", "<lum><lumres><L11 TextColor=\"#FFFFFF\"></lum>"},
    {"unknown entry", "<lum><lumres><L11 TextColor=\"#FFFFFF\"/><L999 TextColor=\"#FFFFFF\"/></lumres></lum>"},
    {"bad colour", "<lum><lumres><L11 TextColor=\"#GG0000\"/></lumres></lum>"},
    {"truncated escape", "<lum><lumres><L11 TextColor=\"#FFFFFF\" Text=\"x%4\"/></lumres></lum>"},
    {"nested entries", "<lum><lumres><L10 Style=\"#0\"><L11 Text=\"y\"/></L10></lumres></lum>"},
};

class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The language decides which overlay is loaded, here LUMRES_EN. It and the transcript are
        // shared by the whole process, so both are reset before each test.
        client::setUiLanguage(L"EN");
        client::Transcript::instance().clear();
    }
    void TearDown() override {
        // The toolkit is reset while the modules it loaded from are still registered. Some tests
        // leave their window open and count on this, since others expect a window count of 0.
        client::lum::resetToolkit();
        for (HINSTANCE m : m_modules) client::lum::unregisterMemoryModule(m);
    }

    // Every module carries the good bundle and the English overlay, so a test adds only its broken
    // resource. The handle is kept for TearDown; a test that loops over a table registers one
    // module per case.
    HINSTANCE moduleWith(std::vector<client::lum::MemoryResource> extra) {
        std::vector<client::lum::MemoryResource> resources{{"23", "GOOD.XML", kGood}, {"23", "LUMRES_EN", kOverlay}};
        for (auto& r : extra) resources.push_back(std::move(r));
        HINSTANCE m = client::lum::registerMemoryModule(std::move(resources));
        m_modules.push_back(m);
        return m;
    }
    static CLumApp* app() { return CLumApp::GetCurrentSession(); }
    // Counts the failures logged for one resource name, so a failed overlay or skin is told apart
    // from its bundle.
    static std::size_t failures(const std::string& resource) {
        return client::Transcript::instance().count("lum.load.failed", {{"resource", resource}});
    }

    std::vector<HINSTANCE> m_modules;
};

TEST_F(BadInputTest, GoodBundleLoadsWithItsOverlay) {
    HINSTANCE m = moduleWith({});
    ASSERT_TRUE(app()->LoadResource(m, L"GOOD.XML", nullptr));
    HWND root = nullptr;
    ASSERT_TRUE(lumCreateByObjectID(&root, nullptr, m, 10, nullptr, 0));
    EXPECT_EQ(lumGetWindowText(lumGetDlgItem(root, 12)), L"hello");
    // The six digits of #102030 come back with 0xFF in front as the alpha value. The overlay sets
    // only the text, so the colour is still the bundle's.
    EXPECT_EQ(lumGetTextColor(lumGetDlgItem(root, 12)), 0xFF102030u);
}

TEST_F(BadInputTest, BrokenBundleFailsAndKeepsWhatWasLoaded) {
    for (const auto& c : kBadBundles) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, as the check below expects exactly one failure and the entries
        // would otherwise add up.
        client::Transcript::instance().clear();
        HINSTANCE m = moduleWith({{"23", "BAD.XML", c.xml}});
        // The good bundle has to be loaded first: the point is that the failure after it takes
        // nothing away.
        ASSERT_TRUE(app()->LoadResource(m, L"GOOD.XML", nullptr));
        EXPECT_FALSE(app()->LoadResource(m, L"BAD.XML", nullptr));
        EXPECT_EQ(failures("BAD.XML"), 1u);
        HWND root = nullptr;
        EXPECT_TRUE(lumCreateByObjectID(&root, nullptr, m, 10, nullptr, 0)) << "the good bundle stays loaded";
        EXPECT_EQ(lumGetWindowText(lumGetDlgItem(root, 11)), L"hello");
        // The window is closed before the next case loads its own module.
        lumDestroyWindow(root);
    }
}

TEST_F(BadInputTest, BrokenBundleAloneMakesNoWindows) {
    for (const auto& c : kBadBundles) {
        SCOPED_TRACE(c.name);
        client::Transcript::instance().clear();
        HINSTANCE m = moduleWith({{"23", "BAD.XML", c.xml}});
        EXPECT_FALSE(app()->LoadResource(m, L"BAD.XML", nullptr));
        // Starts as a non-null value, so the check below proves that a failed creation sets the
        // handle to null and does not merely leave it untouched.
        HWND root = reinterpret_cast<HWND>(1);
        EXPECT_FALSE(lumCreateByObjectID(&root, nullptr, m, 10, nullptr, 0));
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(app()->CreateFromObject(m, 10, nullptr), nullptr);
        // Two failures, one from lumCreateByObjectID and one from CreateFromObject.
        EXPECT_EQ(client::Transcript::instance().count("lum.create.failed", {{"object", "10"}}), 2u);
        EXPECT_EQ(client::lum::windowCount(), 0u);
    }
}

TEST_F(BadInputTest, MissingBundleOrModuleFails) {
    HINSTANCE m = moduleWith({});
    EXPECT_FALSE(app()->LoadResource(m, L"NOPE.XML", nullptr));
    EXPECT_EQ(failures("NOPE.XML"), 1u);
    EXPECT_FALSE(app()->LoadResource(nullptr, L"LUMRES.XML", L"SKIN_DEFAULT"));
    // Without a bundle name the call loads a skin onto what is already there. Nothing has been
    // loaded in this test, so there is nothing to apply it to.
    EXPECT_FALSE(app()->LoadResource(m, nullptr, L"SKIN_DEFAULT")) << "a skin needs a bundle first";
}

TEST_F(BadInputTest, BrokenSkinFailsAndChangesNothing) {
    for (const auto& c : kBadSkins) {
        SCOPED_TRACE(c.name);
        client::Transcript::instance().clear();
        HINSTANCE m = moduleWith({{"23", "SKIN_BAD", c.xml}});
        ASSERT_TRUE(app()->LoadResource(m, L"GOOD.XML", nullptr));
        HWND root = nullptr;
        // The window exists before the skin is loaded, so the checks below look at a live window
        // and not at one made afterwards.
        ASSERT_TRUE(lumCreateByObjectID(&root, nullptr, m, 10, nullptr, 0));
        HWND text = lumGetDlgItem(root, 12);
        EXPECT_FALSE(app()->LoadResource(m, nullptr, L"SKIN_BAD"));
        EXPECT_EQ(failures("SKIN_BAD"), 1u);
        // Colour and text are both checked because the broken skins touch one or the other.
        EXPECT_EQ(lumGetTextColor(text), 0xFF102030u);
        EXPECT_EQ(lumGetWindowText(text), L"hello");
        lumDestroyWindow(root);
    }
}

TEST_F(BadInputTest, BrokenOverlayFallsBackToEnglish) {
    HINSTANCE m = moduleWith({{"23", "LUMRES_DE", "<lum><lumres><L11 Text=\"x%\"/></lumres></lum>"}});
    client::setUiLanguage(L"DE");
    // False here does not mean that nothing was loaded: the German overlay failed, but the bundle
    // is in place with the English one. The failure is logged under the overlay's name.
    EXPECT_FALSE(app()->LoadResource(m, L"GOOD.XML", nullptr));
    EXPECT_EQ(failures("LUMRES_DE"), 1u);
    HWND root = nullptr;
    ASSERT_TRUE(lumCreateByObjectID(&root, nullptr, m, 10, nullptr, 0));
    // "hello" comes from LUMRES_EN; with no overlay at all the child would show the bundle's own
    // text.
    EXPECT_EQ(lumGetWindowText(lumGetDlgItem(root, 11)), L"hello");
}

TEST_F(BadInputTest, UnknownLayoutObjectIsNotMade) {
    HINSTANCE m = moduleWith({});
    ASSERT_TRUE(app()->LoadResource(m, L"GOOD.XML", nullptr));
    HWND root = nullptr;
    // No entry 77 exists in the bundle, while entry 1 does exist but belongs to the picture
    // section.
    EXPECT_FALSE(lumCreateByObjectID(&root, nullptr, m, 77, nullptr, 0));
    EXPECT_FALSE(lumCreateByObjectID(&root, nullptr, m, 1, nullptr, 0)) << "a picture entry is no window";
    EXPECT_EQ(client::lum::windowCount(), 0u);
}

}  // namespace
