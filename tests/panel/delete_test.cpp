// Deleting selected records: the confirmation, what each answer does, and the setting that skips it.
#include <gtest/gtest.h>

#include "client/lum/toolkit.h"
#include "client/utils/popupmenus.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

// Selects rows through the list, sends the delete command to the panel and checks the box shown,
// the records deleted and the rows left. SetUp adds three records, and the last one, id 3, is on
// top. With no answer queued the box counts as confirmed, so tests queue one just to get another
// outcome. selectTop or selectAll must come before deleteSelected, which empties the transcript so
// that the counts cover that one command.
class DeleteTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        add({makeRecord({.id = 1, .name = "Ada", .callType = 1}), makeRecord({.id = 2, .name = "Ben", .callType = 3}),
             makeRecord({.id = 3, .name = "Cy", .callType = 3})});
    }
    void selectAll() {
        client::lum::setFocus(control(res::kIdListContainer));
        client::lum::pressKey('A', client::lum::kCtrl);
        client().pump();
    }
    // Needs at least one row, since it takes rows().front() unchecked.
    void selectTop() {
        client::lum::click(lumGetDlgItem(rows().front(), res::kIdRowButton));
        client().pump();
    }
    // The command's result is kept before pumping: 0 when the records were deleted, 1 when the
    // user backed out, as the table in EachAnswer shows.
    LRESULT deleteSelected() {
        Session::clearTranscript();
        const LRESULT result = lumSendMessage(panelWindow(), WM_COMMAND, MAKEWPARAM(res::kCmdDelete, 0), 0);
        client().pump();
        return result;
    }
    std::string warnSetting() {
        auto value = services().config->getConfigValue("WARN_ON_PURGE_CALLHISTORY");
        return value ? value->getValue() : "(unset)";
    }
};

TEST_F(DeleteTest, TheConfirmationTextsFollowTheNumberOfRecords) {
    selectTop();
    deleteSelected();
    auto boxes = Session::events("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].field("heading"), "Do you want to permanently delete this call record?");
    EXPECT_EQ(boxes[0].field("body"), "You cannot recover this call if you delete it");
    EXPECT_EQ(boxes[0].field("checkbox"), "Do not show me this again.");
    EXPECT_EQ(boxes[0].field("checkboxShown"), "1");
    EXPECT_EQ(boxes[0].field("values"), "1,2,0");
    EXPECT_EQ(Session::count("history.delete", {{"ids", "3"}}), 1u);
    EXPECT_EQ(rows().size(), 2u) << "the service reported the removal back";

    // Id 3 is gone, so two records are selected now and the plural texts are due.
    selectAll();
    deleteSelected();
    boxes = Session::events("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].field("heading"), "Are you sure you wish to permanently delete these call records?");
    EXPECT_EQ(boxes[0].field("body"), "These call records will not be recoverable.");
}

TEST_F(DeleteTest, EachAnswer) {
    struct Case {
        LONG answer;
        bool deletes;
        std::string setting;
        LRESULT result;
    };
    // 104 and 105 both store FALSE, but just 104 deletes as well; the setting and the deletion are
    // separate effects of an answer.
    const Case kCases[] = {{1, true, "(unset)", 0},  {104, true, "FALSE", 0}, {105, false, "FALSE", 1},
                           {2, false, "(unset)", 1}, {5, false, "(unset)", 1}, {102, false, "(unset)", 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.answer);
        // Without this, the FALSE stored by answer 104 would suppress the box in the next case and
        // its queued answer would go unused.
        services().config->unset("WARN_ON_PURGE_CALLHISTORY");
        selectTop();
        const std::size_t before = rows().size();
        host().messageBox.queueResult(c.answer);
        EXPECT_EQ(deleteSelected(), c.result);
        EXPECT_EQ(Session::count("history.delete"), c.deletes ? 1u : 0u);
        EXPECT_EQ(rows().size(), c.deletes ? before - 1 : before);
        EXPECT_EQ(warnSetting(), c.setting);
        if (rows().empty()) add({makeRecord({.id = 10, .name = "again"})});
    }
}

// The comparison is case-sensitive: lower-case "false" still brings up the box. That box is
// confirmed by default, so the row is selected anew before the second attempt.
TEST_F(DeleteTest, OnlyExactlyFALSESkipsTheConfirmation) {
    services().config->set("WARN_ON_PURGE_CALLHISTORY", "false");
    selectTop();
    deleteSelected();
    EXPECT_EQ(Session::count("messagebox"), 1u);
    services().config->set("WARN_ON_PURGE_CALLHISTORY", "FALSE");
    selectTop();
    deleteSelected();
    EXPECT_EQ(Session::count("messagebox"), 0u);
    EXPECT_EQ(Session::count("history.delete"), 1u);
}

// All three rows are selected before the filter leaves just Ada, id 1, in view. The command must
// then name id 1 alone, although 2 and 3 were selected too.
TEST_F(DeleteTest, HiddenRowsAreNeverDeleted) {
    selectAll();
    client::lum::click(control(res::kIdKindFilterButton));
    client::lum::choosePopupItem(res::kIdKindItemMissed);
    client().pump();
    deleteSelected();
    EXPECT_EQ(Session::count("history.delete", {{"ids", "1"}}), 1u);
}

TEST_F(DeleteTest, TheContextMenusDeleteItemDeletes) {
    services().config->set("WARN_ON_PURGE_CALLHISTORY", "FALSE");
    selectTop();
    Session::clearTranscript();
    // The choice has to be waiting before the right click opens the menu.
    client::queuePopupMenuChoice(std::wstring(L"Delete"));
    client::lum::rightClick(lumGetDlgItem(rows().front(), res::kIdRowButton));
    client().pump();
    ASSERT_EQ(Session::count("menu.popup"), 1u);
    EXPECT_EQ(Session::count("history.delete", {{"ids", "3"}}), 1u);
    EXPECT_EQ(rows().size(), 2u);
}

}  // namespace
}  // namespace chtest
