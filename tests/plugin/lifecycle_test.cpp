// The plug-in's lifecycle with the client: interface gate, login/hub/start in any order, the hub
// tab, logout, stop and the configuration that steers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/utils/commandmanagerimpl.h"
#include "host/iids.h"
#include "tests/support/clientfixture.h"

namespace {

using chtest::ClientFixture;
using chtest::Session;

// Steps a plug-in through creation, init, login, hub load, start, tab registration, logout and
// stop, and checks what the client recorded in its transcript. A tab needs both a hub and a
// qualifying login, one made with telephony available and ShowRecentsTab not false. Registering
// the tab area then starts the feature set, whose Started state starts the panel. Logout undoes
// this but keeps the hub, so a later login can add the tab again. The search helper returns the
// number of events when it finds none, so a missing event sorts after all others.
std::size_t indexOf(const std::string& kind, std::size_t from = 0) {
    auto events = client::Transcript::instance().events();
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].kind == kind) return i;
    return events.size();
}

// Makes a handle value from a number, so hubs and tab areas can be announced without creating
// windows.
HWND fakeWindow(std::uintptr_t n) { return reinterpret_cast<HWND>(n); }

class LifecycleTest : public ClientFixture {};

TEST_F(LifecycleTest, GateBeforeInitAnswersOnlyThePluginInterface) {
    ASSERT_TRUE(client().createPlugin());
    // Even IUnknown is refused before init. The output starts as 0x1 so that the null check proves
    // it was cleared.
    for (const IID* iid : {&IID_IUnknown, &IID_IOrlimHubEvents, &IID_IOrlimToolbar, &IID_IOrlimShellMenu}) {
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(client().plugin()->QueryInterface(*iid, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    void* out = nullptr;
    EXPECT_EQ(client().plugin()->QueryInterface(IID_IOrlimPlugin, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
}

TEST_F(LifecycleTest, GateOpensWithTelephonyOrAfterQualifyingLogin) {
    services().telephony->setEnabled(false);
    client().init();
    EXPECT_EQ(client().query<IOrlimHubEvents>(IID_IOrlimHubEvents), nullptr);

    // The argument switches telephony on for the login, although it was off at init.
    client().login(true);  // telephony becomes available: a qualifying login
    auto* events = client().query<IOrlimHubEvents>(IID_IOrlimHubEvents);
    ASSERT_NE(events, nullptr);
    events->Release();

    services().telephony->setEnabled(false);  // lost again: the login keeps the gate open
    // Telephony is off at this point, so only the earlier login can explain an answer here.
    events = client().query<IOrlimHubEvents>(IID_IOrlimHubEvents);
    ASSERT_NE(events, nullptr);
    events->Release();
}

TEST_F(LifecycleTest, QueryInterfaceGivesEachBaseAndCountsReferences) {
    client().init();
    struct Case {
        const IID* iid;
        const char* name;
    };
    // The order matters: the first two entries share a pointer, and the code below skips exactly
    // the first.
    const Case cases[] = {{&IID_IUnknown, "IUnknown"},           {&IID_IOrlimPlugin, "IOrlimPlugin"},
                          {&IID_IOrlimHubEvents, "HubEvents"},   {&IID_IOrlimToolbar, "Toolbar"},
                          {&IID_IOrlimShellMenu, "ShellMenu"},   {&IID_IOrlimMultilineEvents, "Multiline"},
                          {&IID_IOrlimOwnerDrawMenuEvents, "OwnerDraw"}};
    std::vector<void*> pointers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* out = nullptr;
        ASSERT_EQ(client().plugin()->QueryInterface(*c.iid, &out), S_OK);
        ASSERT_NE(out, nullptr);
        pointers.push_back(out);
    }
    // IUnknown and IOrlimPlugin are the primary pointer; the other five are distinct.
    EXPECT_EQ(pointers[0], pointers[1]);
    // Without the first entry six pointers remain and all must differ. Sorting puts equal ones
    // side by side, since std::unique finds only neighbouring duplicates.
    std::vector<void*> bases(pointers.begin() + 1, pointers.end());
    std::sort(bases.begin(), bases.end());
    EXPECT_EQ(std::unique(bases.begin(), bases.end()), bases.end());
    // One release for each of the seven queries. The stored void pointers can be released as
    // IUnknown because every COM interface begins with its methods.
    for (void* p : pointers) static_cast<IUnknown*>(p)->Release();
    // Our reference is the client's: one left.
    EXPECT_EQ(client().plugin()->AddRef(), 2u);
    // AddRef gave 2, the client's reference plus this probe, and the release brings it back to 1.
    // A leaked or extra release among the seven would shift both numbers.
    EXPECT_EQ(client().plugin()->Release(), 1u);

    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(client().plugin()->QueryInterface(IID_IOrlimShellMenuEvents, &out), E_NOINTERFACE)
        << "no menu events manager before the tab area is registered";
    EXPECT_EQ(out, nullptr);
    IID unknown = IID_IOrlimPlugin;
    // Flipping the low byte gives an id that differs from the plug-in's own interface.
    unknown.Data1 ^= 0xFF;
    EXPECT_EQ(client().plugin()->QueryInterface(unknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

// Whichever of login and hub comes second asks for the tab; start only logs.
TEST_F(LifecycleTest, TabIsAddedOnceWhateverTheOrderOfLoginHubAndStart) {
    enum Step { Login, Hub, Start };
    struct Case {
        std::vector<Step> order;
        std::string addedAfter;  // the client step during which the tab is added
        const char* extraLog;    // the "already received" line, if any
    };
    // All six orders of the three steps. The two that end in Login have no extra line. In the
    // other four the line names the two steps that came before the last one, so Login, Start, Hub
    // gives "OnLoggedIn and StartPlugin".
    const Case cases[] = {
        {{Login, Hub, Start}, "client.hubLoaded", "OnLoggedIn and OnHubLoaded already recieved, initializing UI"},
        {{Login, Start, Hub}, "client.hubLoaded", "OnLoggedIn and StartPlugin already received, initializing UI"},
        {{Hub, Login, Start}, "client.login", "OnLoggedIn and OnHubLoaded already recieved, initializing UI"},
        {{Hub, Start, Login}, "client.login", nullptr},
        {{Start, Login, Hub}, "client.hubLoaded", "OnLoggedIn and StartPlugin already received, initializing UI"},
        {{Start, Hub, Login}, "client.login", nullptr},
    };
    for (const auto& c : cases) {
        // Each order gets a session of its own. The counts of exactly 1 below depend on the
        // transcript starting over with it.
        chtest::Session s;
        s.client().init();
        for (Step step : c.order) {
            if (step == Login) s.client().login(true);
            if (step == Hub) s.client().hubLoaded(7, L"MainHub", fakeWindow(0x10));
            if (step == Start) s.client().start();
        }
        SCOPED_TRACE(c.addedAfter + " / " + (c.extraLog ? c.extraLog : "-"));
        ASSERT_EQ(Session::count("tab.add"), 1u);
        EXPECT_EQ(Session::count("tab.add", {{"hub", "7"}, {"hubType", "MainHub"}, {"name", "CallHistory"},
                                             {"title", "Calls"}, {"icon", "53226"}, {"docked", "53305"},
                                             {"second", "(null)"}, {"flag", "1"}, {"values", "2,0"}}),
                  1u);
        // Finds the step that should have caused the tab. With Hub, Login, Start, for example, no
        // other client event may lie between client.login and tab.add. A missing trigger gives the
        // event count and fails the comparison.
        std::size_t trigger = indexOf(c.addedAfter);
        std::size_t added = indexOf("tab.add");
        EXPECT_LT(trigger, added);
        // Nothing of the client happened between the trigger and the tab.
        for (std::size_t i = trigger + 1; i < added; ++i)
            EXPECT_NE(client::Transcript::instance().events()[i].kind.rfind("client.", 0), 0u);
        if (c.extraLog) {
            EXPECT_TRUE(Session::hasLog(5, c.extraLog));
        }
        EXPECT_TRUE(Session::hasLog(5, "Adding the Communication History Tab to Hub"));
        EXPECT_TRUE(Session::hasLog(5, "Adding Call History hub tab, mHubID: 7, mHubType: MainHub"));
        EXPECT_TRUE(Session::hasLog(5, "OnHubLoaded received, hubID: 7, hubType: MainHub"));
    }
}

TEST_F(LifecycleTest, OnlyTheFirstHubIsRecorded) {
    client().init();
    client().login(true);
    client().hubLoaded(7, L"MainHub", fakeWindow(0x10));
    client().hubLoaded(8, L"OtherHub", fakeWindow(0x20));
    EXPECT_EQ(Session::count("tab.add"), 1u);
    EXPECT_TRUE(Session::hasLog(5, "OnHubLoaded received, hubID: 8, hubType: OtherHub"));
    // A later login adds the tab to the first hub again.
    client().logout();
    client().login(true);
    // The transcript isn't cleared, so the 2 is the tab from before the logout plus the one from
    // the new login.
    EXPECT_EQ(Session::count("tab.add", {{"hub", "7"}}), 2u);
    EXPECT_EQ(Session::count("tab.add", {{"hub", "8"}}), 0u);
}

TEST_F(LifecycleTest, ShowRecentsTabFalseInAnyCaseHidesTheTab) {
    struct Case {
        const char* value;  // null: not set
        bool shown;
    };
    // Only the bare word false hides the tab, in any case. "0", an empty value and a leading space
    // all leave it shown, as does a value that was never set.
    const Case cases[] = {{"FALSE", false}, {"false", false}, {"False", false}, {"TRUE", true},
                          {"0", true},      {"", true},       {" FALSE", true}, {nullptr, true}};
    for (const auto& c : cases) {
        chtest::Session s;
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) s.services().config->set("ShowRecentsTab", c.value);
        s.bootToTab();
        EXPECT_EQ(Session::count("tab.add"), c.shown ? 1u : 0u);
    }
}

TEST_F(LifecycleTest, NonQualifyingLoginRemovesAPresentTab) {
    session().bootToTab();
    ASSERT_EQ(Session::count("tab.add"), 1u);
    // The setting is read again at the next login, which therefore fails to qualify although
    // telephony is available. That login takes the tab away and adds none.
    services().config->set("ShowRecentsTab", "false");
    client().login(true);
    EXPECT_EQ(Session::count("tab.remove", {{"hub", "1"}}), 1u);
    EXPECT_EQ(Session::count("tab.add"), 1u);
    // The login that did not qualify left m_loggedin as it was: logout still tears down.
    client().logout();
    EXPECT_EQ(Session::count("command.remove", {{"name", "SelectCallHisotryTab"}}), 1u);
}

TEST_F(LifecycleTest, LoginWithoutTelephonyAddsNoTab) {
    client().init();
    client().hubLoaded(1, L"MainHub", nullptr);  // telephony is there while the hub loads
    // This login switches telephony off, so the hub loaded earlier isn't enough: neither the tab
    // nor the command appears.
    client().login(false);
    EXPECT_EQ(Session::count("tab.add"), 0u);
    EXPECT_FALSE(client::commandManager().hasCommand("SelectCallHisotryTab"));
}

TEST_F(LifecycleTest, LogoutWithoutLoginDoesNothing) {
    client().init();
    // Logout acts only after a qualifying login, so nothing that was never set up gets removed or
    // stopped.
    client().logout();
    EXPECT_EQ(Session::count("command.remove"), 0u);
    EXPECT_EQ(Session::count("featureset.stop"), 0u);
    EXPECT_EQ(Session::count("tab.remove"), 0u);
}

TEST_F(LifecycleTest, LogoutRemovesCommandStopsFeatureSetAndRemovesTab) {
    session().bootToTab();
    ASSERT_TRUE(client::commandManager().hasCommand("SelectCallHisotryTab"));
    client().logout();
    EXPECT_FALSE(client::commandManager().hasCommand("SelectCallHisotryTab"));
    // The feature set is stopped although no tab area was registered and it was never started
    // here.
    EXPECT_EQ(Session::count("featureset.stop", {{"ids", "1400"}, {"listener", "CallHistoryPlugin"}}), 1u);
    EXPECT_EQ(Session::count("tab.remove", {{"hub", "1"}}), 1u);
    EXPECT_EQ(host().tabHost.tabs().size(), 0u);
    // Every interface the plug-in queried was released again.
    EXPECT_EQ(host().tabHost.references(), 0);
}

TEST_F(LifecycleTest, TabHostMissingAddsAndRemovesNothing) {
    // Has to come before the boot, because the tab would be added during it. Login and logout must
    // both run through without the interface.
    host().setInterfaceAvailable(IID_IOrlimHubTabHost, false);
    session().bootToTab();
    EXPECT_EQ(Session::count("tab.add"), 0u);
    client().logout();
    EXPECT_EQ(Session::count("tab.remove"), 0u);
}

TEST_F(LifecycleTest, FeatureSetLogLineSaysStartedForEveryState) {
    session().bootToTab();
    auto featureSet = services().system->manager()->featureSet(1400);
    // The wording stays "featureset started" for each state and only the status name changes.
    // State 9 has no name, so the line ends after "status:".
    const std::pair<int, const char*> states[] = {{0, "Starting"}, {1, "Started"}, {2, "Stopping"},
                                                  {3, "Stopped"},  {4, "Inferred"}, {9, ""}};
    for (const auto& [state, name] : states) {
        featureSet->setState(state);
        EXPECT_TRUE(Session::hasLog(5, std::string("Call history featureset started and m_loggedin:1 status:") + name))
            << state;
    }
    // The expected line shows m_loggedin:0, so the flag is already cleared when the Stopped state
    // arrives. The pump lets that state through before the log is read.
    client().logout();
    client().pump();
    EXPECT_TRUE(Session::hasLog(5, "Call history featureset started and m_loggedin:0 status:Stopped"));
}

TEST_F(LifecycleTest, TabAreaRegistrationStartsTheFeatureSetAndThePanelOnce) {
    session().bootToTab();
    client().tabAreaRegistered(fakeWindow(0x100), fakeWindow(0x200));
    EXPECT_TRUE(Session::hasLog(5, "Start Call history featureset"));
    EXPECT_EQ(Session::count("featureset.start", {{"ids", "1400"}, {"listener", "CallHistoryPlugin"}}), 1u);
    EXPECT_EQ(Session::count("log", {{"msg", "Call HistoryFeatureSet Started"}}), 1u);
    // Repeated Started states do not start the panel again.
    services().system->manager()->featureSet(1400)->setState(1);
    EXPECT_EQ(Session::count("log", {{"msg", "Call HistoryFeatureSet Started"}}), 1u);

    // The menu events manager now answers for IOrlimShellMenuEvents; the client's query and release
    // leave the plug-in's own count as it was.
    ULONG before = client().plugin()->AddRef() - 1;
    // AddRef returns the count including its own reference, so one less is the count before the
    // probe. This release takes the probe back, and the same pair is repeated after the query.
    client().plugin()->Release();
    auto* events = client().query<IOrlimShellMenuEvents>(IID_IOrlimShellMenuEvents);
    ASSERT_NE(events, nullptr);
    events->Release();
    EXPECT_EQ(client().plugin()->AddRef() - 1, before);
    client().plugin()->Release();

    // A registration for another plug-in is ignored.
    client().tabAreaRegistered(fakeWindow(0x100), nullptr, client().pluginId() + 1000);
    // Still the one start from the first registration.
    EXPECT_EQ(Session::count("featureset.start"), 1u);

    // Logout stops the panel and re-arms its start for the next registration.
    client().logout();
    EXPECT_EQ(Session::count("log", {{"msg", "Call HistoryFeatureSet Stopped."}}), 1u);
    client().login(true);
    // No tab area is registered again after the login; the Started state alone starts the panel.
    // The count is 2 because the first start is still in the transcript.
    services().system->manager()->featureSet(1400)->setState(1);
    EXPECT_EQ(Session::count("log", {{"msg", "Call HistoryFeatureSet Started"}}), 2u);
}

TEST_F(LifecycleTest, TabSelectionRunsTheDialpadCommands) {
    session().bootToTab();
    client().tabAreaRegistered(fakeWindow(0x100), nullptr);
    // Clears what the boot and the registration recorded, so that the commands counted below come
    // from tab selection.
    client::Transcript::instance().clear();
    client().tabSelected(client().pluginId() + 1);  // another plug-in's tab
    EXPECT_EQ(Session::count("command.run"), 0u);

    // Selecting the tab runs two commands in a fixed order, the first with reset 0 and the second
    // with reset 1.
    client().tabSelected();
    auto runs = Session::events("command.run");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].field("name"), "HubWindowShowDialpad");
    EXPECT_EQ(runs[0].field("reset"), "0");
    EXPECT_EQ(runs[1].field("name"), "StandardPanelRestoreDialpadIcon");
    EXPECT_EQ(runs[1].field("reset"), "1");

    client::Transcript::instance().clear();
    // Leaving the tab runs the same two commands, but now the second has reset 0 as well. It also
    // sets the badge count to 0 and its text to the tab's title.
    client().tabDeselected();
    EXPECT_EQ(Session::count("badge.count", {{"count", "0"}}), 1u);
    EXPECT_EQ(Session::count("badge.text", {{"text", "Calls"}}), 1u);
    runs = Session::events("command.run");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].field("name"), "HubWindowShowDialpad");
    EXPECT_EQ(runs[1].field("name"), "StandardPanelRestoreDialpadIcon");
    EXPECT_EQ(runs[1].field("reset"), "0");
}

TEST_F(LifecycleTest, InitLoadsBundleAndSkinsInOrder) {
    host().setSkinName(L"SKIN_DARK");
    services().config->set("AccessiblePresence", "Enabled");
    client().init();
    auto loads = Session::events("lum.load");
    ASSERT_GE(loads.size(), 2u);
    // The first load brings the layout together with the host's current skin. The last has no
    // layout, only the accessibility skin, and must come after the theme's to lie on top of it.
    EXPECT_EQ(loads.front().field("layout"), "LUMRES.XML");
    EXPECT_EQ(loads.front().field("skin"), "SKIN_DARK");
    EXPECT_EQ(loads.back().field("layout"), "");
    EXPECT_EQ(loads.back().field("skin"), "SKIN_ACCESSIBILITY_ENABLED");
}

TEST_F(LifecycleTest, AccessibilityMustMatchExactly) {
    // At init only the exact spelling "Enabled" counts. A later change is compared without regard
    // to case, as AccessibilityObserverSwitchesSkins shows with "ENABLED".
    services().config->set("AccessiblePresence", "enabled");
    client().init();
    EXPECT_EQ(Session::count("lum.load", {{"skin", "SKIN_ACCESSIBILITY_ENABLED"}}), 0u);
}

TEST_F(LifecycleTest, ThemeChangeLoadsTheThemeSkinUntilStop) {
    services().config->set("ThemeSchema", "light");
    client().init();
    // Init made the first load and this change makes the second. After stop the count must stay at
    // 2 even though the value changes again.
    services().config->set("ThemeSchema", "dark");
    EXPECT_EQ(Session::count("lum.load"), 2u);
    client().stop();
    EXPECT_EQ(Session::count("lum.unload"), 1u);
    services().config->set("ThemeSchema", "light");
    EXPECT_EQ(Session::count("lum.load"), 2u) << "the theme registration ends at stop";
}

TEST_F(LifecycleTest, StopRemovesObserversAndRegistrations) {
    // The values exist before the boot, so the counts below can be read from the very objects the
    // plug-in attached to.
    services().config->set("AccessiblePresence", "Disabled");
    services().config->set("ShowContactPhotos", "FullView");
    services().config->set("Callhistory_Expire_Days", "30");
    session().bootToTab();
    client().tabAreaRegistered(fakeWindow(0x100), nullptr);
    EXPECT_EQ(services().config->value("AccessiblePresence")->observerCount(), 1u);
    EXPECT_EQ(services().config->value("ShowContactPhotos")->observerCount(), 1u);
    EXPECT_EQ(services().config->value("Callhistory_Expire_Days")->connectedCount(), 1u);
    EXPECT_EQ(services().system->manager()->featureSet(1400)->connectedCount(), 1u);

    // No logout comes first, so stop has to do its part as well and stop the feature set.
    client().stop();
    EXPECT_EQ(services().config->value("AccessiblePresence")->observerCount(), 0u);
    EXPECT_EQ(services().config->value("ShowContactPhotos")->observerCount(), 0u);
    EXPECT_EQ(services().system->manager()->featureSet(1400)->connectedCount(), 0u);
    EXPECT_EQ(Session::count("featureset.stop"), 1u) << "stop while logged in stops the feature set";
}

TEST_F(LifecycleTest, EachLoginRemakesTheExpiryRegistration) {
    services().config->set("Callhistory_Expire_Days", "30");
    session().bootToTab();
    // With the login made by bootToTab this makes three. The count stays at 1 because each login
    // replaces the previous registration; were they to pile up, one expiry change would be
    // reported several times.
    client().login(true);
    client().login(true);
    EXPECT_EQ(services().config->value("Callhistory_Expire_Days")->connectedCount(), 1u);
    client().logout();
    EXPECT_EQ(services().config->value("Callhistory_Expire_Days")->connectedCount(), 0u);
}

TEST_F(LifecycleTest, AccessibilityObserverSwitchesSkins) {
    services().config->set("AccessiblePresence", "Disabled");
    session().bootToTab();
    client().tabAreaRegistered(fakeWindow(0x100), nullptr);
    client::Transcript::instance().clear();
    struct Case {
        const char* value;
        const char* skin;  // null: no load
    };
    // Each value differs from the one before, so every step is a real change. "DISABLED" goes back
    // to the default skin, and a word that is neither leaves the current skin alone.
    const Case cases[] = {{"Enabled", "SKIN_ACCESSIBILITY_ENABLED"}, {"DISABLED", "SKIN_DEFAULT"},
                          {"ENABLED", "SKIN_ACCESSIBILITY_ENABLED"}, {"maybe", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Cleared for each value, so that the count of 1 belongs to this change and not to an
        // earlier load of the same skin.
        client::Transcript::instance().clear();
        services().config->set("AccessiblePresence", c.value);
        if (c.skin) {
            EXPECT_EQ(Session::count("lum.load", {{"skin", c.skin}}), 1u);
        } else {
            EXPECT_EQ(Session::count("lum.load"), 0u);
        }
    }
}

}  // namespace
