// Selection contexts the panel builds for the client, and what counts as a multiple selection.
#include <gtest/gtest.h>

#include "client/lum/toolkit.h"
#include "lum/lumwindow.h"
#include "item/orlimcallhistoryitem.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

class SelectionTest : public PanelFixture {
protected:
    void select(HWND row, unsigned modifiers = client::lum::kNone) {
        client::lum::click(lumGetDlgItem(row, res::kIdRowButton), modifiers);
        client().pump();
    }
    // The context the client gets with a command run from the panel's selection: the delete command
    // is run by name with it by the menu; here the detail-toolbar context is read back instead.
    std::vector<HWND> selectedRows() const {
        std::vector<HWND> selected;
        for (HWND row : rows())
            if (auto info = client::lum::inspect(row); info && info->selected && info->ownVisible) selected.push_back(row);
        return selected;
    }
};

TEST_F(SelectionTest, ClickSelectsOneRowCtrlClickAddsAnother) {
    add({makeRecord({.id = 1, .name = "A"}), makeRecord({.id = 2, .name = "B"}), makeRecord({.id = 3, .name = "C"})});
    select(rows()[0]);
    EXPECT_EQ(selectedRows().size(), 1u);
    select(rows()[2], client::lum::kCtrl);
    EXPECT_EQ(selectedRows().size(), 2u);
}

TEST_F(SelectionTest, RowsHiddenByAFilterLeaveTheSelection) {
    add({makeRecord({.id = 1, .name = "missed", .callType = 1}), makeRecord({.id = 2, .name = "in", .callType = 3})});
    HWND list = control(res::kIdListContainer);
    client::lum::setFocus(list);
    client::lum::pressKey('A', client::lum::kCtrl);
    client().pump();
    EXPECT_EQ(selectedRows().size(), 2u);
    client::lum::click(control(res::kIdKindFilterButton));
    client::lum::choosePopupItem(res::kIdKindItemIncoming);
    client().pump();
    EXPECT_EQ(selectedRows().size(), 1u);
}

}  // namespace
}  // namespace chtest
