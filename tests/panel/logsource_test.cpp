// Log lines name the source file of the class that writes them, whichever of its files holds the code.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/lum/toolkit.h"
#include "host/iids.h"
#include "host/iorlimplugin.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

class LogSourceTest : public PanelFixture {
protected:
    LogSourceTest() { m_withDetailArea = true; }
};

TEST_F(LogSourceTest, EveryLineNamesOneOfTheClassFiles) {
    host().setLogLevelEnabled(6, true);
    add({makeRecord({.id = 1, .name = "Alice", .callType = 1, .read = false}),
         makeRecord({.id = 2, .name = "Bob", .callType = 3})});
    // Work that lives in the panel's filter, call and timer files, the row's input file and the
    // plug-in's sink file.
    client::lum::click(control(res::kIdKindFilterButton));
    ASSERT_TRUE(client::lum::choosePopupItem(res::kIdKindItemMissed));
    client().pump();
    client::lum::click(control(res::kIdKindFilterButton));
    ASSERT_TRUE(client::lum::choosePopupItem(res::kIdKindItemAll));
    client().pump();
    ASSERT_FALSE(rows().empty());
    client::lum::doubleClick(rows()[0]);
    client().pump();
    auto* multiline = client().query<IOrlimMultilineEvents>(IID_IOrlimMultilineEvents);
    ASSERT_NE(multiline, nullptr);
    multiline->onMultilineAvailable();
    multiline->Release();
    client().pump();

    const std::set<std::string> classFiles = {"callhistoryplugin",          "orlimcallhistoryitem",
                                              "orlimcallhistorytabmanager", "orlimcallhistorypanel",
                                              "callhistorydialpad",         "orlimcallhistorydetailview"};
    std::set<std::string> seenFunctions;
    for (const char* kind : {"log", "log.ui"}) {
        for (const auto& line : Session::events(kind)) {
            EXPECT_TRUE(classFiles.count(line.field("file"))) << line.field("file") << " " << line.field("func");
            seenFunctions.insert(line.field("func"));
        }
    }
    for (const char* function : {"OrlimCallHistoryPanel::SetKindFilter", "OrlimCallHistoryPanel::OnPlaceCall",
                                 "CCallHistoryPlugin::onMultilineAvailable"}) {
        EXPECT_TRUE(seenFunctions.count(function)) << function;
    }
}

}  // namespace
}  // namespace chtest
