// The module's "SelectCallHisotryTab" command, run by name the way the client and other plug-ins do.
#include <gtest/gtest.h>

#include "client/utils/commandmanagerimpl.h"
#include "tests/support/clientfixture.h"

namespace {

using chtest::ClientFixture;
using chtest::Session;

// Runs commands by name through the command manager and reads from the transcript what reached the
// client. The tests cover the tab command's dependence on whether the tab is in front, its
// registration across login and logout, and the delayed asynchronous run.
class CommandsTest : public ClientFixture {
protected:
    void run(const char* name) {
        CommandManager::instance()->runCommandByName(name, std::make_shared<OrlimSelectionContextStruct>(false));
    }
};

TEST_F(CommandsTest, SelectTabCommandSelectsTheTabOnlyWhenItIsNotActive) {
    session().bootToTab();
    client().tabAreaRegistered(reinterpret_cast<HWND>(0x100), nullptr);
    run("SelectCallHisotryTab");
    EXPECT_EQ(Session::count("tab.select", {{"hub", "1"}, {"plugin", std::to_string(client().pluginId())},
                                            {"values", "1,0"}}),
              1u);
    // The module learns that its tab is in front only from this notification; the command itself
    // doesn't mark it active. So the second run adds nothing, and the third, after the
    // deselection, brings the count to 2.
    client().tabSelected();
    run("SelectCallHisotryTab");
    EXPECT_EQ(Session::count("tab.select"), 1u) << "the tab is already in front";
    client().tabDeselected();
    run("SelectCallHisotryTab");
    EXPECT_EQ(Session::count("tab.select"), 2u);
    EXPECT_EQ(host().tabHost.references(), 2) << "only the tab manager and its panel keep one; each use releases its own";
}

TEST_F(CommandsTest, EachQualifyingLoginRegistersTheCommandAndLogoutRemovesIt) {
    session().bootToTab();
    // bootToTab has already logged in once, so this login makes the second registration. A single
    // logout still removes the command.
    client().login(true);
    EXPECT_EQ(Session::count("command.add", {{"name", "SelectCallHisotryTab"}}), 2u);
    client().logout();
    EXPECT_FALSE(client::commandManager().hasCommand("SelectCallHisotryTab"));
    run("SelectCallHisotryTab");
    // Running a removed name is recorded with found 0 and goes no further, so no tab is selected.
    EXPECT_EQ(Session::count("command.run", {{"name", "SelectCallHisotryTab"}, {"found", "0"}}), 1u);
    EXPECT_EQ(Session::count("tab.select"), 0u);
}

TEST_F(CommandsTest, AsyncCommandRunsLaterOnTheUiThread) {
    CommandManager::instance()->runCommandByNameAsync("makeCall", std::make_shared<OrlimSelectionContextStruct>(true));
    // Nothing may run inside the call itself; the queued command waits for the pump.
    EXPECT_EQ(Session::count("command.client"), 0u);
    client().pump();
    EXPECT_EQ(Session::count("command.client", {{"name", "makeCall"}, {"reset", "1"}}), 1u);
}

}  // namespace
