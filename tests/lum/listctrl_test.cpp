// The list control: items made from a layout object in the scroll box's content window, stacked
// top-down, selection, key navigation, scrolling, hit testing and the items' lifetime.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "client/win/winstate.h"
#include "lum/lumcontrols.h"
#include "lum/lumlistctrl.h"
#include "tests/lum/lumtesting.h"

namespace chtest {
namespace {

// A list item that counts itself, which lets tests see exactly when the list lets go of it. The
// counter belongs to the fixture and must outlive each row.
struct Row : CListItem {
    int* alive;
    std::wstring initText;
    explicit Row(int* counter) : alive(counter) { ++*alive; }
    ~Row() override { --*alive; }
    // Keeps the text the list passes on from the insertion data, so a test can check that it
    // arrived.
    void Init(const std::wstring& text, const std::shared_ptr<void>&) override { initText = text; }
};
using RefRow = CRefWindow<Row>;

// The list and what it tells its window.
struct List : CLumListCtrlView {
    // Counted before the message goes on to the base class, so the list's own handling stays as it
    // is.
    int selectionChanges = 0;
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD id = 0) override {
        if (uMsg == LUM_WM_LISTSELCHANGED) ++selectionChanges;
        return CLumListCtrlView::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, id);
    }
};

// The scroll box's position reports.
struct ScrollWatch : CLumWindowImpl<ScrollWatch> {
    std::vector<float> positions;
    BEGIN_MSG_MAP(ScrollWatch)
        MESSAGE_HANDLER(LUM_WM_SCROLLPOSCHANGED, OnScroll)
    END_MSG_MAP()
    LRESULT OnScroll(UINT, WPARAM, LPARAM lParam, BOOL&) {
        // lParam points to a float that is copied at once, as the pointer is not kept beyond the
        // message. A null pointer is recorded as -1, which no real position equals.
        positions.push_back(lParam ? *reinterpret_cast<const float*>(lParam) : -1);
        return 0;
    }
};

// Sets up the module's panel with its list and scroll box subclassed, and counts the live rows in
// m_alive.
class ListTest : public LumFixture {
protected:
    // The list is attached to its window before it is initialised, and both come before the style
    // and the first item. A failed step is fatal and skips the test body.
    void SetUp() override {
        LumFixture::SetUp();
        m_panel = make(res::kObjPanel);
        ASSERT_TRUE(m_list.SubclassWindow(lumGetDlgItem(m_panel, 50100)));
        ASSERT_TRUE(m_list.Initialize(50106, 0xFFFFFF, 0));
        // Style 8 permits several selected items at once; the single selection test sets 0
        // instead.
        m_list.SetListStyle(8);
        ASSERT_TRUE(m_scroll.SubclassWindow(lumGetDlgItem(m_panel, 53181)));
    }
    // The panel goes before the fixture's members do, because each row's destructor still writes
    // to m_alive. Tests that destroyed the panel themselves come here with a handle that is
    // already gone.
    void TearDown() override {
        lumDestroyWindow(m_panel);
        LumFixture::TearDown();
    }

    // Inserts a row 56 high, at the end for -1 and otherwise before the item now at that index.
    // The row is made with new and not kept here: the list takes it over and releases it, also
    // when the insertion fails.
    HWND add(int index = -1, const std::wstring& text = L"") {
        auto* row = new RefRow(&m_alive);
        return m_list.InsertItem(LumListItemInfo{res::kObjRow, text, nullptr, 56, row}, index);
    }
    float top(HWND item) { return rect(item).top; }
    // Walks by GetFirstItem and GetNextItem, a different way through the list than GetItem, so
    // tests can compare the two.
    std::vector<HWND> order() {
        std::vector<HWND> out;
        for (HWND h = m_list.GetFirstItem(); h; h = m_list.GetNextItem(h)) out.push_back(h);
        return out;
    }

    HWND m_panel = nullptr;
    List m_list;
    ScrollWatch m_scroll;
    int m_alive = 0;
};

// a and b are appended, c goes to 0 and d to 1, which gives c, d, a, b.
TEST_F(ListTest, ItemsGoWhereTheyAreInsertedAndStackTopDown) {
    HWND a = add(), b = add(), c = add(0, L"c"), d = add(1);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(order(), (std::vector<HWND>{c, d, a, b}));
    EXPECT_EQ(m_list.GetItemCount(), 4);
    EXPECT_EQ(m_list.GetItem(2), a);
    EXPECT_EQ(m_list.GetItemIndex(b), 3);
    EXPECT_EQ(lumGetParent(a), m_list.GetItemHost());
    EXPECT_EQ(lumGetDlgCtrlObjectID(m_list.GetItemHost()), 50141u);
    EXPECT_EQ(static_cast<RefRow*>(m_list.GetItemData(c))->initText, L"c");
    EXPECT_EQ(m_list.GetItemData(c)->GetListCtrl(), &m_list);

    // Item n of the shown ones starts at 28 + 56 * n, so b, the fourth, starts at 196.
    const float content = 28;  // the content window's top in the panel
    EXPECT_FLOAT_EQ(top(c), content);
    EXPECT_FLOAT_EQ(top(d), content + 56);
    EXPECT_FLOAT_EQ(top(b), content + 168);
    // With d hidden, those after it close up by one row: a moves to 84 and b to 140. The index
    // order does not change.
    lumShowWindow(d, FALSE);
    EXPECT_FLOAT_EQ(top(a), content + 56) << "a hidden item takes no room";
    EXPECT_FLOAT_EQ(top(b), content + 112);
}

// The row is stretched from its layout width to the list's. Parts on the right keep their distance
// from the right edge, the avatar keeps its distance from the left, and the name absorbs the
// difference.
TEST_F(ListTest, ItemsTakeTheListsWidthAndTheirRightHandPartsFollow) {
    HWND row = add();
    RECTF host = rect(m_list.GetItemHost());
    RECTF r = rect(row);
    EXPECT_FLOAT_EQ(r.left, host.left);
    EXPECT_FLOAT_EQ(r.right, host.right);
    struct Case {
        UINT controlId;
        float rightMargin;  // distance of the right edge from the row's right edge
    } const cases[] = {{50155, 15}, {53250, 5}, {50145, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controlId);
        EXPECT_FLOAT_EQ(r.right - rect(lumGetDlgItem(row, c.controlId)).right, c.rightMargin);
    }
    EXPECT_FLOAT_EQ(rect(lumGetDlgItem(row, 53091)).left - r.left, 29) << "the avatar keeps its place";
    EXPECT_FLOAT_EQ(rect(lumGetDlgItem(row, 40003)).right, rect(lumGetDlgItem(row, 53252)).left)
        << "the name takes what is left up to the time";
}

// The id 424242 names no layout object, so no window can be made. The caller gives the item away
// even then: the counter returns to 0 without a Release here.
TEST_F(ListTest, InsertThatCannotMakeTheWindowReleasesTheItem) {
    auto* row = new RefRow(&m_alive);
    EXPECT_EQ(m_list.InsertItem(LumListItemInfo{424242, L"", nullptr, 56, row}), nullptr);
    EXPECT_EQ(m_alive, 0);
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(ListTest, DeletingReleasesItemsAndTheLastReferenceDeletesThem) {
    HWND a = add(), b = add(), c = add();
    auto* held = static_cast<RefRow*>(m_list.GetItemData(b));
    // A reference taken by the test stands beside the list's own, so the row object can outlive
    // its window.
    held->AddRef();
    EXPECT_TRUE(m_list.DeleteItem(a));
    EXPECT_FALSE(lumIsWindow(a));
    // a is gone, leaving b and c. Deleting a again is refused instead of releasing something
    // twice.
    EXPECT_EQ(m_alive, 2);
    EXPECT_FALSE(m_list.DeleteItem(a));
    m_list.DeleteAllItems();
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_FALSE(lumIsWindow(c));
    EXPECT_EQ(m_alive, 1) << "the extra reference keeps the row object";
    // The kept object has been detached from its destroyed window, so code that still holds it
    // sees a null handle and not a stale one.
    EXPECT_EQ(held->m_hWnd, nullptr);
    held->Release();
    EXPECT_EQ(m_alive, 0);
}

// The list object lives on after its window. It must then answer as an empty list, with no handles
// to items that are gone.
TEST_F(ListTest, DestroyingTheListWindowReleasesEveryItem) {
    add();
    add();
    lumDestroyWindow(m_panel);
    EXPECT_EQ(m_alive, 0);
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_EQ(m_list.GetFirstItem(), nullptr);
}

// A window around the list empties it while it is being destroyed (as a panel does): the list goes
// with the tree, so the selected items it loses tell nobody.
TEST_F(ListTest, ItemsAnAncestorDeletesWhileGoingTellNoSelectionChange) {
    struct Emptier : CLumWindowImpl<Emptier> {
        List* list = nullptr;
        BEGIN_MSG_MAP(Emptier)
            MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        END_MSG_MAP()
        LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
            list->DeleteAllItems();
            // Leaves the message unhandled on purpose, so the panel's destruction continues as
            // usual after the list has been emptied.
            handled = FALSE;
            return 0;
        }
    };
    HWND a = add();
    add();
    // One item has to be selected for this test to mean anything, since deleting a selected item
    // normally sends a notification. The count is taken after this selection.
    m_list.SetSelItem(a, FALSE);
    const int changes = m_list.selectionChanges;
    Emptier emptier;
    emptier.list = &m_list;
    ASSERT_TRUE(emptier.SubclassWindow(m_panel));
    lumDestroyWindow(m_panel);
    EXPECT_EQ(m_alive, 0);
    EXPECT_EQ(m_list.selectionChanges, changes);
}

// The notification follows real changes only. The count goes 1 for b, still 1 for b again, 2 for c
// added, 3 for all selected, 4 for a alone and 5 when a is deleted.
TEST_F(ListTest, SelectionAndItsNotification) {
    HWND a = add(), b = add(), c = add();
    m_list.SetSelItem(b, FALSE);
    EXPECT_EQ(m_list.GetSelectedItem(), b);
    EXPECT_EQ(m_list.GetItemData(b)->GetSel(), 1);
    EXPECT_EQ(m_list.selectionChanges, 1);
    m_list.SetSelItem(b, FALSE);
    EXPECT_EQ(m_list.selectionChanges, 1) << "no change, no notification";
    // TRUE adds to the selection instead of replacing it. The item then reported as selected is c,
    // the one chosen last, although b stands before it.
    m_list.SetSelItem(c, TRUE);
    EXPECT_EQ(m_list.GetSelectedCount(), 2);
    EXPECT_EQ(m_list.GetSelectedItem(), c);
    m_list.SelectAllItems();
    EXPECT_EQ(m_list.GetSelectedCount(), 3);
    m_list.SetSelItem(a, FALSE);
    EXPECT_EQ(m_list.GetSelectedCount(), 1);
    EXPECT_EQ(m_list.selectionChanges, 4);
    m_list.DeleteItem(a);
    EXPECT_EQ(m_list.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_list.selectionChanges, 5) << "deleting a selected item changes the selection";
}

// With style 0 the TRUE argument cannot extend the selection: b replaces a.
TEST_F(ListTest, SingleSelectionListKeepsOneSelected) {
    m_list.SetListStyle(0);
    HWND a = add(), b = add();
    m_list.SetSelItem(a, FALSE);
    m_list.SetSelItem(b, TRUE);
    EXPECT_EQ(m_list.GetSelectedCount(), 1);
    EXPECT_EQ(m_list.GetSelectedItem(), b);
}

// Traces four clicks: a alone, Shift on c for the range a to c (3), Ctrl on b to take it out (2),
// then a plain click on d, which drops everything else (1).
TEST_F(ListTest, ClicksSelectWithControlTogglingAndShiftExtending) {
    HWND a = add(), b = add(), c = add(), d = add();
    client::lum::click(a);
    EXPECT_EQ(m_list.GetSelectedItem(), a);
    EXPECT_TRUE(m_list.HasFocus()) << "the click focuses the list's content window";
    client::lum::click(c, client::lum::kShift);
    EXPECT_EQ(m_list.GetSelectedCount(), 3);
    client::lum::click(b, client::lum::kCtrl);
    EXPECT_EQ(m_list.GetSelectedCount(), 2);
    EXPECT_EQ(m_list.GetItemData(b)->GetSel(), 0);
    client::lum::click(d);
    EXPECT_EQ(m_list.GetSelectedCount(), 1);
    EXPECT_EQ(m_list.GetSelectedItem(), d);
}

TEST_F(ListTest, KeysMoveTheSelectionWhileTheListHasTheFocus) {
    std::vector<HWND> items;
    for (int i = 0; i < 12; ++i) items.push_back(add());
    // The click selects the first item and also gives the list the focus that pressKey relies on.
    client::lum::click(items[0]);
    client::lum::pressKey(VK_DOWN);
    EXPECT_EQ(m_list.GetSelectedItem(), items[1]);
    EXPECT_EQ(m_list.GetItemData(items[1])->GetState(), LUM_STATE_FOCUS);
    EXPECT_EQ(m_list.GetItemData(items[0])->GetState(), LUM_STATE_NORMAL);
    lumShowWindow(items[2], FALSE);
    // Item 2 is hidden, so Down goes from 1 to 3, and Up returns from 3 to 1 in the same way.
    client::lum::pressKey(VK_DOWN);
    EXPECT_EQ(m_list.GetSelectedItem(), items[3]) << "hidden items are skipped";
    client::lum::pressKey(VK_UP);
    EXPECT_EQ(m_list.GetSelectedItem(), items[1]);
    client::lum::pressKey(0x23);  // End
    EXPECT_EQ(m_list.GetSelectedItem(), items[11]);
    ASSERT_FALSE(m_scroll.positions.empty()) << "the last item was scrolled into view";
    auto state = lumScrollBoxGetState(m_scroll.m_hWnd);
    EXPECT_EQ(state.page, 452);
    // Eleven of the twelve rows are shown, so the content is 616 high. Less the view of 452 this
    // leaves 164 to scroll, and End goes all the way there.
    EXPECT_EQ(state.range, 11 * 56 - 452);
    EXPECT_FLOAT_EQ(state.position, static_cast<float>(state.range));
    EXPECT_FLOAT_EQ(m_scroll.positions.back(), state.position);
    // At the last item the key has no effect and the call says so.
    EXPECT_FALSE(m_list.KeyNavigate(VK_DOWN)) << "nothing below the last";
    client::lum::pressKey(0x24);  // Home
    EXPECT_EQ(m_list.GetSelectedItem(), items[0]);
    EXPECT_FLOAT_EQ(lumScrollBoxGetState(m_scroll.m_hWnd).position, 0);
}

// Hit testing takes a point in the view, not in the content, so the same item is found at another
// height after scrolling.
TEST_F(ListTest, MoveListScrollsAndHitTestFindsTheVisibleItem) {
    std::vector<HWND> items;
    for (int i = 0; i < 20; ++i) items.push_back(add());
    EXPECT_EQ(m_list.HitTest(POINTF{10, 28 + 56 * 2 + 5}), items[2]);
    // 112 is two rows, which brings item 2 from y 145 up to y 33. Exactly one position report is
    // expected for it.
    m_list.MoveList(0, 112);
    EXPECT_EQ(m_scroll.positions, (std::vector<float>{112}));
    EXPECT_EQ(m_list.HitTest(POINTF{10, 28 + 5}), items[2]);
    EXPECT_EQ(m_list.HitTest(POINTF{10, 10}), nullptr) << "above the content window";
    // A position beyond the end is limited to the range: 20 rows are 1120 high, less 452 gives
    // 668.
    m_list.MoveList(0, 100000);
    EXPECT_FLOAT_EQ(m_scroll.positions.back(), 20 * 56 - 452.0f);
    m_list.MoveList(0, 0);
    EXPECT_FLOAT_EQ(m_scroll.positions.back(), 0);
    m_list.DeleteAllItems();
    EXPECT_EQ(m_list.HitTest(POINTF{10, 40}), nullptr);
}

// Mixes insertion at the front and in the middle with a hidden row, then scrolls by one row, so
// that insertion order, index and place on screen all differ.
TEST_F(ListTest, APointerClickSelectsTheItemUnderItWhereverItWasInsertedAndWhatIsHidden) {
    std::vector<HWND> items;
    for (int i = 0; i < 12; ++i) items.push_back(add());
    // The second insertion counts from the list as the first one left it: index 3 lies after
    // front, item 0 and item 1. Once item 1 is hidden, the middle row is the third one shown.
    HWND front = add(0), middle = add(3);
    lumShowWindow(items[1], FALSE);
    std::vector<HWND> shown{front, items[0], middle};
    for (int i = 2; i < 12; ++i) shown.push_back(items[static_cast<std::size_t>(i)]);
    m_list.MoveList(0, 56);
    struct Case {
        float y;
        std::size_t expected;  // index into `shown`
    };
    // With 56 scrolled away, a click at y meets shown row (y - 28 + 56) / 56, rounded down. So 33
    // gives 1, 84 gives 2 exactly at the border, 83.5 still gives 1, and 425 gives 8.
    const Case cases[] = {{28 + 5, 1}, {28 + 56, 2}, {28 + 56 - 0.5f, 1}, {28 + 56 * 2 + 30, 3}, {28 + 56 * 7 + 5, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_NE(client::lum::clickAt(host(), POINTF{10, c.y}), nullptr);
        EXPECT_EQ(m_list.GetSelectedItem(), shown[c.expected]);
        EXPECT_EQ(m_list.GetSelectedCount(), 1);
    }
}

// Two notches move by 96, so each is worth 48. Five notches back would lead to -144 and stop at 0
// instead.
TEST_F(ListTest, WheelScrollsTheBoxUnderThePointer) {
    for (int i = 0; i < 20; ++i) add();
    EXPECT_TRUE(client::lum::wheelAt(host(), POINTF{50, 200}, 2));
    EXPECT_FLOAT_EQ(lumScrollBoxGetState(m_scroll.m_hWnd).position, 96);
    EXPECT_TRUE(client::lum::wheelAt(host(), POINTF{50, 200}, -5));
    EXPECT_FLOAT_EQ(lumScrollBoxGetState(m_scroll.m_hWnd).position, 0);
}

TEST_F(ListTest, DeletingFromTheMiddleKeepsTheOrderForWalksAndIndexes) {
    std::vector<HWND> items;
    for (int i = 0; i < 6; ++i) items.push_back(add());
    // Items 0, 1, 3 and 4 remain after the two deletions.
    m_list.DeleteItem(items[2]);
    m_list.DeleteItem(items[5]);
    // The index 3 is counted after front has been added, so nearEnd lands behind item 1. An index
    // beyond the end, such as 100, simply appends.
    HWND front = add(0), nearEnd = add(3), back = add(100);
    const std::vector<HWND> expected{front, items[0], items[1], nearEnd, items[3], items[4], back};
    EXPECT_EQ(order(), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_list.GetItem(static_cast<int>(i)), expected[i]);
        EXPECT_EQ(m_list.GetItemIndex(expected[i]), static_cast<int>(i));
    }
    // Index 7 equals the count and is the first one out of range.
    EXPECT_EQ(m_list.GetItem(7), nullptr);
    EXPECT_EQ(m_list.GetNextItem(back), nullptr);
    EXPECT_EQ(client::lum::listItems(m_list.GetItemHost()), expected);
}

// Look-ups by position start from where the last one ended: however items come and go between
// them, near that place or far from it, every position and index still names the right item.
// Many insertions into one gap (each one halving the room between its neighbours), with items
// removed far from the last look-up in between: every position still reads right.
TEST_F(ListTest, ItemsCrowdedIntoOneGapKeepTheirPositions) {
    // A plain vector that repeats every operation on the list and serves as the expected order.
    // Six rows, 100 insertions and 20 deletions leave 86.
    std::vector<HWND> model;
    for (int i = 0; i < 6; ++i) model.push_back(add());
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every new row goes to index 1, so it always lands between the first row and the one
        // inserted just before.
        model.insert(model.begin() + 1, add(1));
        if (round % 10 == 9) {
            // Inside the crowded gap, removed two places before the last look-up, then two after it.
            m_list.GetItem(5);
            ASSERT_TRUE(m_list.DeleteItem(model[3]));
            model.erase(model.begin() + 3);
            // The row looked up at 5 stands at 4 since the deletion before it, so 6 is two places
            // after it.
            ASSERT_TRUE(m_list.DeleteItem(model[6]));
            model.erase(model.begin() + 6);
            // Looked up from the remembered place before anything else moves it.
            ASSERT_EQ(m_list.GetItem(3), model[3]);
            ASSERT_EQ(m_list.GetItem(6), model[6]);
        }
        // Reads every position both ways, index to item and item to index, after each round.
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(m_list.GetItem(static_cast<int>(i)), model[i]) << "position " << i;
            ASSERT_EQ(m_list.GetItemIndex(model[i]), static_cast<int>(i)) << "position " << i;
        }
    }
    EXPECT_EQ(order(), model);
}

// The same sequence of picks below `bound` every run, from `seed` (0 for a bound of 0).
struct Picks {
    // The generator's whole state; the same seed repeats the same run, so a failing step can be
    // reproduced.
    std::uint32_t seed;
    std::size_t operator()(std::size_t bound) {
        // A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits. It
        // runs for a bound of 0 too, so the sequence advances the same way.
        seed = seed * 1664525u + 1013904223u;
        // The lowest 8 bits are dropped, because the low bits of such a generator repeat after
        // short periods.
        return bound ? static_cast<std::size_t>(seed >> 8) % bound : 0;
    }
};

// Compares the list with a vector model through 300 random steps. The kinds are chosen to disturb
// the remembered look-up place: at random, right at it, and just beside it.
TEST_F(ListTest, PositionsAndIndexesStayRightThroughManyInsertsAndDeletesAnywhere) {
    std::vector<HWND> model;
    for (int i = 0; i < 40; ++i) model.push_back(add());
    Picks next{12345};
    auto check = [&](int step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(m_list.GetItemCount(), static_cast<int>(model.size()));
        // Probed in an order that jumps about, so the remembered place moves in every direction.
        for (std::size_t k = 0; k < model.size(); ++k) {
            // Steps through the indexes by 7, shifted by the step number. With 40 items and step 0
            // this probes 0, 7, 14, 21, 28, 35, 2 and so on.
            const std::size_t i = (k * 7 + static_cast<std::size_t>(step)) % model.size();
            ASSERT_EQ(m_list.GetItem(static_cast<int>(i)), model[i]) << "position " << i;
            ASSERT_EQ(m_list.GetItemIndex(model[i]), static_cast<int>(i)) << "position " << i;
        }
    };
    for (int step = 0; step < 300; ++step) {
        const std::size_t kind = next(6);
        // Below ten items the step always inserts, so the later branches never pick from an empty
        // model.
        if (kind == 0 || model.size() < 10) {
            const std::size_t at = next(model.size() + 1);  // the end too
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at),
                         add(at == model.size() ? -1 : static_cast<int>(at)));
        } else if (kind == 1) {
            const std::size_t at = next(model.size());
            ASSERT_TRUE(m_list.DeleteItem(model[at]));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (kind == 2) {
            // A row replaced where it stands, as a changed record is.
            const std::size_t at = next(model.size());
            // Puts the remembered place on the very row about to be deleted.
            m_list.GetItem(static_cast<int>(at));
            ASSERT_TRUE(m_list.DeleteItem(model[at]));
            // The new row takes the same index, so the model entry is overwritten and nothing
            // shifts.
            model[at] = add(static_cast<int>(at));
        } else if (kind == 3) {
            // Next to the last look-up: before it, at it, after it.
            const std::size_t at = next(model.size());
            m_list.GetItem(static_cast<int>(at));
            // Picks from one before the look-up to one after it: for 5 that is 4, 5 or 6. At 0
            // nothing is subtracted, which keeps the unsigned value from wrapping and gives 0, 1
            // or 2. The result is capped at the last item.
            const std::size_t victim = std::min(model.size() - 1, at + next(3) - std::min<std::size_t>(at, 1));
            ASSERT_TRUE(m_list.DeleteItem(model[victim]));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(victim));
        } else {
            const std::size_t at = next(model.size());
            m_list.GetItemIndex(model[at]);
            // Inserts at the looked-up place or up to two after it, at most at the end. An index
            // equal to the count appends.
            const std::size_t where = std::min(model.size(), at + next(3));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(where), add(static_cast<int>(where)));
        }
        check(step);
        // A fatal assertion inside the lambda leaves only the lambda, so the test has to stop
        // itself here.
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(order(), model);
    m_list.DeleteAllItems();
    EXPECT_EQ(m_list.GetItem(0), nullptr);
    // The list was emptied after many look-ups, so a remembered place left from before would show
    // in the next line.
    HWND only = add(0);
    EXPECT_EQ(m_list.GetItem(0), only) << "an empty list starts afresh";
}
// Items shown and hidden many times over, with items coming and going between: every shown item
// sits right under the shown ones before it, and a click on one selects it.
TEST_F(ListTest, PlacesStayRightThroughShowingAndHidingWithItemsComingAndGoingBetween) {
    std::vector<HWND> model;
    for (int i = 0; i < 30; ++i) model.push_back(add());
    Picks next{777};
    const float content = 28;  // the content window's top in the panel
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Of ten values, 0 to 5 toggle visibility, 6 and 7 insert, 8 deletes, and 9 deletes one
        // and inserts another.
        const std::size_t kind = next(10);
        if (kind < 6) {
            // A filter pass: several items change, most of them stay as they are.
            for (std::size_t k = next(8) + 1; k > 0; --k) {
                HWND item = model[next(model.size())];
                // Toggles whatever is picked, so an item drawn twice in one pass ends as it began.
                lumShowWindow(item, lumIsWindowVisible(item) ? FALSE : TRUE);
            }
        } else if (kind < 8 || model.size() < 10) {
            const std::size_t at = next(model.size() + 1);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at),
                         add(at == model.size() ? -1 : static_cast<int>(at)));
        } else {
            const std::size_t at = next(model.size());
            ASSERT_TRUE(m_list.DeleteItem(model[at]));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            // The count is the same before and after this step, so a list that noticed changes by
            // the count alone would keep outdated places.
            if (kind == 9) {
                // One goes and another comes elsewhere before anyone looks: as many items as before.
                const std::size_t to = next(model.size() + 1);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(to),
                             add(to == model.size() ? -1 : static_cast<int>(to)));
            }
        }
        // The expected top of the next shown item. Hidden items are passed over without adding
        // their 56.
        float y = content;
        std::vector<HWND> shown;
        for (HWND item : model) {
            if (!lumIsWindowVisible(item)) continue;
            ASSERT_FLOAT_EQ(top(item), y) << "item " << shown.size() << " of those shown";
            y += 56;
            shown.push_back(item);
        }
        // Only the first page can be clicked without scrolling.
        if (!shown.empty() && step % 5 == 0) {
            // At most the first five shown rows are candidates. The fifth ends at 28 + 5 * 56 =
            // 308, well inside the view, which ends at 480.
            const std::size_t pick = next(std::min<std::size_t>(shown.size(), 5));
            ASSERT_NE(client::lum::clickAt(host(), POINTF{10, top(shown[pick]) + 20}), nullptr);
            EXPECT_EQ(m_list.GetSelectedItem(), shown[pick]);
        }
        // Checked for the hidden items' sake too: they have no place on screen but keep their
        // place in the order.
        ASSERT_EQ(order(), model);
        if (HasFatalFailure()) return;
    }
}

// The scroll range follows the content however it changed, without anyone placing the items first.
TEST_F(ListTest, ScrollRangeFollowsItemsComingGoingResizingAndHiding) {
    std::vector<HWND> items;
    for (int i = 0; i < 14; ++i) items.push_back(add());
    // Asks the scroll box alone. No item's rectangle is read in this test, since that could bring
    // the layout up to date and hide a missing update.
    auto range = [&] { return lumScrollBoxGetState(m_scroll.m_hWnd).range; };
    // Each change applies to the result of the ones before, so the order counts. The ranges run
    // 332, 276, 276, 376, 220, 376, 488 and 0. Deleting a row that is already hidden changes
    // nothing, and the taller row returns with its full 156.
    struct Case {
        const char* step;
        std::function<void()> change;
        int range;
    } const cases[] = {
        {"fourteen rows", [] {}, 14 * 56 - 452},
        {"one hidden", [&] { lumShowWindow(items[3], FALSE); }, 13 * 56 - 452},
        {"hidden one deleted", [&] { m_list.DeleteItem(items[3]); }, 13 * 56 - 452},
        {"one taller", [&] { lumSetWindowPos(items[0], nullptr, 0, 0, 300, 156, SWP_NOMOVE | SWP_NOZORDER); }, 13 * 56 + 100 - 452},
        {"taller one hidden", [&] { lumShowWindow(items[0], FALSE); }, 12 * 56 - 452},
        {"shown again", [&] { lumShowWindow(items[0], TRUE); }, 12 * 56 + 156 - 452},
        {"two more", [&] { add(0); add(); }, 14 * 56 + 156 - 452},
        {"all gone", [&] { m_list.DeleteAllItems(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        c.change();
        EXPECT_EQ(range(), c.range);
    }
}

// Starts at the very end of the content, at 220. Deleting one row and hiding another takes away
// 112, so the old position would lie beyond the new end and the view must move back to 108.
TEST_F(ListTest, ContentShrinkingUnderTheViewScrollsBack) {
    std::vector<HWND> items;
    for (int i = 0; i < 12; ++i) items.push_back(add());
    m_list.MoveList(0, 100000);
    const float end = 12 * 56 - 452;
    ASSERT_FLOAT_EQ(lumScrollBoxGetState(m_scroll.m_hWnd).position, end);
    m_list.DeleteItem(items[0]);
    lumShowWindow(items[1], FALSE);
    auto state = lumScrollBoxGetState(m_scroll.m_hWnd);
    EXPECT_FLOAT_EQ(state.position, end - 112);
    EXPECT_FLOAT_EQ(m_scroll.positions.back(), end - 112) << "the box hears of the new position";
    // The view covers 28 to 480, its top plus the page of 452.
    EXPECT_FLOAT_EQ(rect(items.back()).bottom, 480) << "the last row ends at the bottom of the view";
    // Item 2 is now the first one shown, and its top lies 108 above the view's, at -80. Ten rows
    // from there end at 480.
    EXPECT_FLOAT_EQ(top(items[2]), 28 - (end - 112));
}

TEST_F(ListTest, ListItemsAnswersForTheListFromAnyWindowInIt) {
    HWND a = add(), b = add(0), c = add();
    const std::vector<HWND> expected{b, a, c};
    HWND container = lumGetDlgItem(m_panel, 50100);
    HWND insideRow = lumGetDlgItem(a, 50113);
    ASSERT_TRUE(insideRow);
    // Goes from the outermost window of the list down to a control inside a row, and each must
    // lead to the same items.
    for (HWND from : {container, m_scroll.m_hWnd, m_list.GetItemHost(), a, insideRow}) {
        SCOPED_TRACE(lumGetDlgCtrlObjectID(from));
        EXPECT_EQ(client::lum::listItems(from), expected);
    }
    // The panel contains the list but is not part of it, so it counts as outside, as does a row
    // made from the same layout without being inserted.
    for (HWND outside : {m_panel, host(), make(res::kObjRow), static_cast<HWND>(nullptr)}) {
        SCOPED_TRACE(lumGetDlgCtrlObjectID(outside));
        EXPECT_TRUE(client::lum::listItems(outside).empty());
    }
}

// Handles that are no items of this list get neutral answers: FALSE, null or -1. The stranger has
// a real item's layout, so membership is decided by the list and not by the kind of window.
TEST_F(ListTest, ForeignAndStaleItemsAreIgnored) {
    HWND a = add();
    HWND stranger = make(res::kObjRow);
    for (HWND h : {static_cast<HWND>(nullptr), stranger, m_panel}) {
        EXPECT_FALSE(m_list.DeleteItem(h));
        EXPECT_EQ(m_list.GetNextItem(h), nullptr);
        EXPECT_EQ(m_list.GetItemIndex(h), -1);
        EXPECT_EQ(m_list.GetItemData(h), nullptr);
        // Selecting a foreign window must neither select it nor disturb the list, which the checks
        // after the loop confirm.
        m_list.SetSelItem(h, FALSE);
    }
    EXPECT_EQ(m_list.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_list.GetItemCount(), 1);
    EXPECT_TRUE(lumIsWindow(a));
}

}  // namespace
}  // namespace chtest
