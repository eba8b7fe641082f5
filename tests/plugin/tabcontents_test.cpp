// The tab's contents and the settings that follow them: a later tab-area registration replaces the
// tab manager and its observers, stop leaves nothing attached, the photos setting reaches the live
// rows, and the expiry step of the registration runs with or without a configuration service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/lum/toolkit.h"
#include "client/win/clock.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"
#include "tests/support/tabsession.h"

namespace chtest {
namespace {

constexpr char kTabManagerGone[] = "OrlimCallHistoryTabManager::~OrlimCallHistoryTabManager";
constexpr char kPanelTick[] = "OrlimCallHistoryPanel::onTimerFired";

std::size_t entryTraces(const char* function) { return Session::count("log", {{"level", "6"}, {"func", function}}); }

bool avatarShown(HWND row) {
    auto info = client::lum::inspect(client::lum::findByControlId(row, res::kIdRowAvatarBox));
    return info && info->ownVisible;
}

class TabContentsTest : public PanelFixture {
protected:
    TabContentsTest() {
        m_withDetailArea = true;
        m_beforeBoot = [](Session& s) {
            s.services().config->set("AccessiblePresence", "Disabled");
            s.services().config->set("ShowContactPhotos", "FullView");
            s.host().setLogLevelEnabled(6, true);
        };
    }

    std::size_t observers(const char* key) { return services().config->value(key)->observerCount(); }
    std::size_t tabRoots() const { return client::lum::findAllByObjectId(tabParent(), res::kObjTabRoot).size(); }
    std::size_t detailViews() const {
        return client::lum::findAllByObjectId(detailParent(), res::kObjDetailView).size();
    }

    // The user logs out and in again; the client hands over the same tab areas once more.
    void reLogin() {
        client().logout();
        client().login(true);
        client().tabAreaRegistered(tabParent(), detailParent());
        client().tabSelected();
        client().pump();
    }
};

TEST_F(TabContentsTest, ASecondRegistrationReplacesTheTabManagerAndItsObservers) {
    add({makeRecord({.id = 1, .name = "Ada"})});
    ASSERT_EQ(rows().size(), 1u);
    const std::size_t windowsBefore = client::lum::windowCount();

    reLogin();

    EXPECT_EQ(entryTraces(kTabManagerGone), 1u) << "the first tab manager is gone";
    EXPECT_EQ(tabRoots(), 1u);
    EXPECT_EQ(detailViews(), 1u);
    EXPECT_EQ(client::lum::windowCount(), windowsBefore) << "nothing of the first tab's windows is left";
    EXPECT_EQ(observers("AccessiblePresence"), 1u);
    EXPECT_EQ(observers("ShowContactPhotos"), 1u);
    EXPECT_EQ(names(), std::vector<std::wstring>{L"Ada"}) << "the new panel loaded the history again";

    // Each change is answered once, by the new contents.
    Session::clearTranscript();
    services().config->set("AccessiblePresence", "Enabled");
    EXPECT_EQ(Session::count("lum.load", {{"skin", "SKIN_ACCESSIBILITY_ENABLED"}}), 1u);
    services().config->set("ShowContactPhotos", "CompactView");
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_FALSE(avatarShown(rows().front()));
}

TEST_F(TabContentsTest, AfterStopNoObserverIsLeftAndChangesDoNothing) {
    reLogin();
    client().stop();
    EXPECT_EQ(entryTraces(kTabManagerGone), 2u);
    EXPECT_EQ(tabRoots(), 0u);
    EXPECT_EQ(detailViews(), 0u);
    EXPECT_EQ(observers("AccessiblePresence"), 0u);
    EXPECT_EQ(observers("ShowContactPhotos"), 0u);

    Session::clearTranscript();
    for (const char* text : {"Enabled", "Disabled"}) services().config->set("AccessiblePresence", text);
    for (const char* text : {"CompactView", "FullView"}) services().config->set("ShowContactPhotos", text);
    client().pump();
    EXPECT_EQ(Session::count("lum.load"), 0u) << "the resources were unloaded at stop and stay so";
}

// The configuration service may spell a key in any case; the photos setting is followed whatever
// the spelling of the value's key and of its text.
class PhotosSettingTest : public PanelFixture {
protected:
    PhotosSettingTest() {
        m_beforeBoot = [this](Session& s) {
            s.services().config->setKeysIgnoreCase(true);
            s.services().config->set(m_keySpelling, "FullView");
        };
    }
    void SetUp() override {}
    void start(const std::string& keySpelling) {
        TearDown();
        m_keySpelling = keySpelling;
        PanelFixture::SetUp();
        add({makeRecord({.id = 1, .name = "Ada"}), makeRecord({.id = 2, .name = "Ben"})});
    }
    std::vector<bool> avatars() const {
        std::vector<bool> shown;
        for (HWND row : rows()) shown.push_back(avatarShown(row));
        return shown;
    }

    std::string m_keySpelling;
};

TEST_F(PhotosSettingTest, EverySpellingOfTheKeyAndTextIsFollowed) {
    const std::vector<bool> kShown{true, true};
    const std::vector<bool> kHidden{false, false};
    struct Case {
        const char* key;
        const char* text;
        std::vector<bool> avatars;  // after the change, from full view
    };
    const Case kCases[] = {
        {"ShowContactPhotos", "CompactView", kHidden}, {"showcontactphotos", "CompactView", kHidden},
        {"SHOWCONTACTPHOTOS", "compactview", kHidden}, {"ShowContactphotos", "FALSE", kHidden},
        {"showContactPhotos", "false", kHidden},       {"ShowContactPhotos", "maybe", kShown},
        {"showcontactphotos", "", kShown},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + " = \"" + c.text + "\"");
        start(c.key);
        ASSERT_EQ(services().config->value("ShowContactPhotos")->getKey(), c.key);
        ASSERT_EQ(avatars(), kShown);
        services().config->set("ShowContactPhotos", c.text);
        EXPECT_EQ(avatars(), c.avatars);
    }
    // And back: the full-view and true texts show the avatars again, in any case.
    for (const char* text : {"fullview", "TRUE", "true"}) {
        SCOPED_TRACE(text);
        start("showcontactphotos");
        services().config->set("ShowContactPhotos", "CompactView");
        ASSERT_EQ(avatars(), kHidden);
        services().config->set("ShowContactPhotos", text);
        EXPECT_EQ(avatars(), kShown);
    }
}

// The registration gives the new panel its expiry and runs its refresh tick once, whatever the
// configuration holds, and also when the client has no configuration service.
TEST(RegistrationExpiryTest, TheTickRunsOnceWithOrWithoutConfiguration) {
    struct Case {
        const char* name;
        bool service;
        const char* days;  // null: not set
    };
    const Case kCases[] = {{"days set", true, "30"}, {"days unset", true, nullptr}, {"no service", false, nullptr}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Tuesday 10 March 2026, 10:00 UTC: 14 hours to midnight.
        client::Clock::instance().setUtcOffsetMinutes(0);
        client::Clock::instance().set(1'773'136'800LL * 1'000'000);
        Session s;
        s.host().setLogLevelEnabled(6, true);
        if (c.days) s.services().config->set("Callhistory_Expire_Days", c.days);
        if (!c.service) s.services().config.reset();
        HWND tabParent = client::lum::createHostWindow(L"tab", RECTF{0, 0, 420, 640});
        s.bootToTab();
        Session::clearTranscript();
        s.client().tabAreaRegistered(tabParent, nullptr);
        EXPECT_EQ(entryTraces(kPanelTick), 1u);
        EXPECT_TRUE(Session::hasLog(6, "setting the timer to: 50400")) << "the tick armed the next one";
        s.client().shutdown();
        client::lum::resetToolkit();
    }
}

}  // namespace
}  // namespace chtest
