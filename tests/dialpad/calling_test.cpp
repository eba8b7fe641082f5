// Calling from the dial pad: the call button and Enter in the field hand the number to the client's
// "makeCall" after the two commands that reset the client's own dial pad, all with one context, and
// report the call to telemetry.
#include <gtest/gtest.h>

#include "pluginutils/commandmanager.h"
#include "tests/dialpad/dialpadfixture.h"

namespace chtest {
namespace {

// A client command that keeps the contexts it was run with.
class CapturingCommand : public Command {
public:
    CapturingCommand(std::string name, std::vector<std::pair<std::string, SelectionContext>>* seen)
        : m_name(std::move(name)), m_seen(seen) {}
    void execute(std::shared_ptr<OrlimSelectionContextStruct> context) override {
        m_seen->emplace_back(m_name, std::move(context));
    }
    bool isEnabled() override { return true; }
    std::string getName() override { return m_name; }

private:
    std::string m_name;
    std::vector<std::pair<std::string, SelectionContext>>* m_seen;
};

class CallingTest : public DialpadFixture {
protected:
    void SetUp() override {
        DialpadFixture::SetUp();
        add({makeRecord({.id = 1, .name = "Ada"})});
        open();
        Session::clearTranscript();
    }
    void TearDown() override {
        m_seen.clear();  // the contexts were made by the module, which goes now
        client::commandManager().removeForeignCommands();  // the client's own commands come back
        DialpadFixture::TearDown();
    }
    void capture() {
        for (const char* name : {"HubWindowShowDialpad", "StandardPanelRestoreDialpadIcon", "makeCall"})
            client::commandManager().addCommand(new CapturingCommand(name, &m_seen));
    }
    static std::vector<std::string> queued() {
        std::vector<std::string> out;
        for (const auto& e : Session::events("command.runAsync")) out.push_back(e.field("name"));
        return out;
    }

    std::vector<std::pair<std::string, SelectionContext>> m_seen;
};

const std::vector<std::string> kCallCommands = {"HubWindowShowDialpad", "StandardPanelRestoreDialpadIcon", "makeCall"};

TEST_F(CallingTest, TheCallButtonRunsTheThreeCommandsWithOneContextAndClosesTheDialpad) {
    tap("0301234");
    capture();
    Session::clearTranscript();
    clickControl(res::kIdDialpadCallButton);

    EXPECT_EQ(queued(), kCallCommands) << "queued in this order, run after the click";
    ASSERT_EQ(m_seen.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(m_seen[i].first);
        EXPECT_EQ(m_seen[i].first, kCallCommands[i]);
        ASSERT_NE(m_seen[i].second, nullptr);
        EXPECT_EQ(m_seen[i].second.get(), m_seen[0].second.get()) << "one shared context";
    }
    const auto& context = *m_seen[0].second;
    EXPECT_FALSE(context.resetFlag);
    EXPECT_EQ(context.contextProperties, (std::map<std::wstring, std::wstring>{{L"needResetDialpad", L"true"}}));
    ASSERT_EQ(context.selectedItems.size(), 1u);
    EXPECT_EQ(context.selectedItems[0].properties,
              (std::map<std::wstring, std::wstring>{{L"PhoneNumber", L"0301234"}}));

    EXPECT_EQ(Session::count("telemetry", {{"name", "callHistoryDialpad"}, {"attributes", "dialpadCallOut=true"}}), 1u);
    EXPECT_EQ(Session::count("log.ui", {{"func", "CallHistoryDialpad::OnCallButtonClick"},
                                        {"msg", "[Orlim]-[UI_ACTION]-[COMMAND]-[53427]-[Call button clicked]"}}),
              1u);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(shown(res::kIdListContainer));
    EXPECT_TRUE(shown(res::kObjFilterBar));
    EXPECT_TRUE(Session::events("telephony.call").empty()) << "the client places the call";

    // The number is gone: the next opening shows an empty field and a disabled call button.
    open();
    EXPECT_EQ(fieldText(), L"");
    EXPECT_FALSE(callButtonEnabled());
}

TEST_F(CallingTest, TheClientSeesTheNumberItWasHanded) {
    tap("0301234");
    clickControl(res::kIdDialpadCallButton);
    EXPECT_EQ(clientCommands(), (std::vector<std::string>{
                                    "HubWindowShowDialpad needResetDialpad=true {PhoneNumber=0301234}",
                                    "StandardPanelRestoreDialpadIcon needResetDialpad=true {PhoneNumber=0301234}",
                                    "makeCall needResetDialpad=true {PhoneNumber=0301234}",
                                }));
}

TEST_F(CallingTest, EnterInTheFieldCallsAndLeavesTheDialpadOpenWithTheOldText) {
    const struct {
        const char* what;
        std::string keys;
        std::wstring number;
    } kCases[] = {{"a number", "555", L"555"}, {"an empty field", "", L""}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Reopened, the field shows the number again (nothing, after a call).
        closeByClient();
        open();
        tap(c.keys);
        capture();
        Session::clearTranscript();
        m_seen.clear();
        enterInField();
        EXPECT_EQ(queued(), kCallCommands);
        ASSERT_EQ(m_seen.size(), 3u);
        EXPECT_EQ(m_seen[2].second->selectedItems.at(0).properties.at(L"PhoneNumber"), c.number);
        EXPECT_EQ(Session::count("telemetry", {{"name", "callHistoryDialpad"}}), 1u);
        EXPECT_TRUE(isOpen());
        EXPECT_EQ(fieldText(), c.number) << "the field shows the old text until it changes";
    }
    // The number itself was cleared: Enter again calls an empty number.
    m_seen.clear();
    enterInField();
    ASSERT_EQ(m_seen.size(), 3u);
    EXPECT_EQ(m_seen[2].second->selectedItems.at(0).properties.at(L"PhoneNumber"), L"");
}

class CallingWithoutTelemetryTest : public CallingTest {
protected:
    CallingWithoutTelemetryTest() {
        m_beforeBoot = [](Session& s) { s.services().telemetry.reset(); };
    }
};

TEST_F(CallingWithoutTelemetryTest, TheCallGoesOutWithoutTheTelemetryEvent) {
    tap("12");
    clickControl(res::kIdDialpadCallButton);
    EXPECT_EQ(clientCommands().size(), 3u);
    EXPECT_EQ(Session::count("telemetry"), 0u);
}

}  // namespace
}  // namespace chtest
