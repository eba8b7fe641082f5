// The toolkit's own services around the windows: flow of the empty-state view, pointer-transparent
// texts, DPI, theme helpers, the avatar image, reading window state and dumping window trees.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "lum/lumcroppedimage.h"
#include "lum/lumuser32.h"
#include "lum/skincolorutils.h"
#include "lum/lumwindowimpl.h"
#include "tests/lum/lumtesting.h"

namespace chtest {
namespace {

using ToolkitTest = LumFixture;

// Drives windows built from layout objects and checks what the toolkit does around them: flow, hit
// testing, DPI, themes, painting, inspection and unloading. A test typically builds an object
// inside the fixture's host, finds its children by control or object id, changes one thing and
// reads the outcome back. Two measures run through the geometry: units inside the host and pixels
// on the screen, which agree until the DPI is changed. The expected screen positions rest on the
// host standing at (100, 50). Order counts within a test, since later checks build on the state
// that earlier steps left.
TEST_F(ToolkitTest, EmptyStateTextsStayStackedWhenOneChangesSize) {
    HWND panel = make(res::kObjPanel);
    HWND title = lumGetDlgItem(panel, 53217);
    HWND subtitle = lumGetDlgItem(panel, 53219);
    ASSERT_TRUE(title && subtitle);
    EXPECT_FLOAT_EQ(rect(title).top, 141);
    EXPECT_FLOAT_EQ(rect(subtitle).top, 186);
    // Asks for top 0 and height 72. The flow overrides the position but takes the height: the
    // title runs from 141 to 213, and the subtitle follows 9 units lower at 222, the same gap as
    // before with a 36-unit title (141 + 36 + 9 = 186).
    lumSetWindowPos(title, nullptr, 24, 0, 264, 72, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FLOAT_EQ(rect(title).top, 141) << "the flow keeps its place below the picture band";
    EXPECT_FLOAT_EQ(rect(title).bottom, 213);
    EXPECT_FLOAT_EQ(rect(subtitle).top, 222) << "the subtitle follows with its margin";
    // A hidden window leaves the flow altogether. The subtitle goes to 130, above the title's old
    // top of 141, so the space kept over the title goes too.
    lumShowWindow(title, FALSE);
    EXPECT_FLOAT_EQ(rect(subtitle).top, 130);
}

TEST_F(ToolkitTest, TheDetailButtonRowPacksTheButtonsItShows) {
    HWND view = make(res::kObjDetailView);
    ASSERT_NE(view, nullptr);
    HWND row = client::lum::findByObjectId(view, res::kObjDetailButtonRow);
    HWND add = lumGetDlgItem(view, res::kIdDetailAddContact);
    HWND chat = lumGetDlgItem(view, res::kIdDetailChat);
    HWND call = lumGetDlgItem(view, res::kIdDetailCall);
    HWND split = lumGetDlgItem(view, res::kIdDetailSplitCall);
    HWND vistrel = lumGetDlgItem(view, res::kIdDetailVistrel);
    ASSERT_TRUE(row && add && chat && call && split && vistrel);
    lumShowWindow(lumGetDlgItem(view, res::kIdDetailContent), TRUE);
    EXPECT_FLOAT_EQ(rect(call).left, 308) << "as designed while the call button shows";
    // The row's designed right edge is the bound for the steps below: the split button ends at 368
    // and stays inside, while the fourth button starts at 398 and would lie outside.
    EXPECT_FLOAT_EQ(rect(row).right, 392);

    // The split call button takes the call button's turn, after its own margin.
    lumShowWindow(call, FALSE);
    lumShowWindow(split, TRUE);
    EXPECT_FLOAT_EQ(rect(split).left, 314);
    EXPECT_FLOAT_EQ(rect(split).right, 368);
    EXPECT_EQ(client::lum::click(split), split) << "inside the row, so it can be clicked";

    // A fourth button widens the row rather than falling outside it.
    lumShowWindow(vistrel, TRUE);
    // Starting at 398, this button is past the old edge of 392, so the click can reach it only if
    // the row has grown.
    EXPECT_FLOAT_EQ(rect(vistrel).left, 398);
    EXPECT_GE(rect(row).right, rect(vistrel).right);
    EXPECT_EQ(client::lum::click(vistrel), vistrel);

    lumShowWindow(add, FALSE);
    EXPECT_FLOAT_EQ(rect(chat).left, 140) << "the first shown button starts the row";
}

TEST_F(ToolkitTest, TextsLetThePointerThroughToWhatIsBelow) {
    HWND panel = make(res::kObjPanel);
    HWND title = lumGetDlgItem(panel, 53217);
    // Spreads this text window over the top 40 units of the panel. If it kept the pointer for
    // itself, the click below would return it and not the button.
    lumSetWindowPos(lumGetDlgItem(panel, 53213), nullptr, 0, 0, 312, 40, SWP_NOZORDER);
    (void)title;
    HWND kind = lumGetDlgItem(panel, 53449);
    RECTF r = rect(kind);
    EXPECT_EQ(client::lum::clickAt(host(), POINTF{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), kind);
}

TEST_F(ToolkitTest, DpiChangeReachesEveryWindowAndPicturesFollow) {
    HWND row = make(res::kObjRow);
    // Subclasses a child of the row and records each DPI message it gets, which shows that a
    // change made on the parent is passed down.
    struct Watch : CLumWindowImpl<Watch> {
        std::vector<WPARAM> dpis;
        BEGIN_MSG_MAP(Watch)
            MESSAGE_HANDLER(LUM_WM_DPICHANGED, OnDpi)
        END_MSG_MAP()
        LRESULT OnDpi(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
            dpis.push_back(wParam);
            // Leaves the message unhandled so that it goes on to the window's own processing after
            // being recorded.
            handled = FALSE;
            return 0;
        }
    } watch;
    HWND avatar = lumGetDlgItem(row, 53073);
    watch.SubclassWindow(avatar);
    client::lum::changeDpi(row, 144);
    // Exactly one message is expected: a second notice for the same change would fail here as
    // well.
    EXPECT_EQ(watch.dpis, (std::vector<WPARAM>{144}));
    EXPECT_EQ(lumGetDPI(avatar), 144u);
    EXPECT_EQ(lumGetDPI(row), 144u);
    // Pictures are asked for at the window's own DPI, so after the change the same picture id
    // gives one made for 144.
    LumPicture picture = app()->LoadPicture(module(), lumGetBkPic(avatar), lumGetDPI(avatar));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->dpi, 144u);
    EXPECT_EQ(picture->fileName, L"AVATAR-32.svg");
}

// On a 144-DPI screen a unit is 1.5 pixels: the pointer's pixel finds the window under it, the
// window hears the point in units, and the context menu gets the pixel on the screen.
TEST_F(ToolkitTest, AtAnotherDpiInputFindsTheWindowUnderThePixel) {
    HWND panel = make(res::kObjPanel);
    HWND kind = lumGetDlgItem(panel, res::kIdKindFilterButton);  // units 0..50 across, 0..30 down
    HWND line = lumGetDlgItem(panel, res::kIdLineFilterButton);  // units 56..(its text's width) across
    ASSERT_TRUE(kind && line);
    const float lineRight = rect(line).right;
    // The third case below points at pixel 201, which is unit 134 (201 / 1.5), so the button must
    // reach further than that.
    ASSERT_GT(lineRight, 134);
    client::lum::setDpi(host(), 144);
    struct Case {
        const char* name;
        POINTF pixel;
        HWND expected;
    };
    // Dividing by 1.5 gives the units: 37.5 becomes 25, the middle of 0..50; 144 becomes 96; 60
    // becomes 40, still on the kind button. The last case falls exactly on the right edge, which
    // no longer belongs to the button.
    const Case kCases[] = {
        {"the kind button's middle", {37.5f, 22.5f}, kind},
        {"the line button's middle", {144, 22.5f}, line},
        {"a pixel past the line button in units, inside it in pixels", {201, 15}, line},
        {"a pixel inside the line button in units, on the kind button in pixels", {60, 15}, kind},
        {"the line button's right edge", {lineRight * 1.5f, 15}, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        HWND got = client::lum::hoverAt(host(), c.pixel);
        if (c.expected) EXPECT_EQ(got, c.expected);
        else EXPECT_TRUE(got != kind && got != line);
    }

    // A lambda that turns into a plain function pointer can't capture locals, so the list is
    // static. It therefore outlives the test and is cleared in case the test runs again in the
    // same process.
    static std::vector<std::pair<UINT, LPARAM>> heard;
    heard.clear();
    LumDelegate spy{nullptr, [](void*, HWND, UINT message, WPARAM, LPARAM lParam, LRESULT&) -> BOOL {
                        if (message == WM_MOUSEMOVE || message == WM_CONTEXTMENU) heard.emplace_back(message, lParam);
                        // FALSE lets the message go on, so the spy only listens.
                        return FALSE;
                    }};
    ASSERT_TRUE(lumSubclassWindow(line, spy));
    client::lum::leave();
    // Pixel (144, 21) is (96, 14) in units, which the move carries. The context menu instead gets
    // the host's screen position added to the pixel: (244, 71).
    EXPECT_EQ(client::lum::rightClickAt(host(), POINTF{144, 21}), line);
    lumUnsubclassWindow(line, spy);
    const std::vector<std::pair<UINT, LPARAM>> expected = {
        {WM_MOUSEMOVE, MAKELPARAM(96, 14)},          // units of the host's client area
        {WM_CONTEXTMENU, MAKELPARAM(100 + 144, 50 + 21)},  // pixels on the screen, from the host at (100, 50)
    };
    // Compares the whole list, so an extra move or the two messages in the other order would fail
    // too.
    EXPECT_EQ(heard, expected);
}

// Geometry stays in units at every DPI; the screen is in pixels, and a screen point comes back to
// the host's client area in pixels.
TEST_F(ToolkitTest, AtAnotherDpiTheScreenIsInPixels) {
    HWND panel = make(res::kObjPanel);
    HWND line = lumGetDlgItem(panel, res::kIdLineFilterButton);
    client::lum::setDpi(host(), 144);
    RECTF r = rect(line);
    const float right = r.right;  // the button takes its text's width
    EXPECT_FLOAT_EQ(r.left, 56);
    EXPECT_GT(right, 134);
    EXPECT_FLOAT_EQ(r.bottom, 30);
    // Changes the rectangle in place from units to screen pixels: 56 * 1.5 = 84, plus the host's
    // left of 100, gives 184, and the height of 30 becomes 45.
    lumClientToScreen(line, &r);
    EXPECT_FLOAT_EQ(r.left, 100 + 84);
    EXPECT_FLOAT_EQ(r.top, 50);
    EXPECT_FLOAT_EQ(r.right, 100 + right * 1.5f);
    EXPECT_FLOAT_EQ(r.bottom, 50 + 45);
    auto info = client::lum::inspect(line);
    ASSERT_TRUE(info);
    EXPECT_FLOAT_EQ(info->screenRect.left, r.left);
    EXPECT_FLOAT_EQ(info->screenRect.bottom, r.bottom);
    // The way back takes off only the host's position: 244 - 100 = 144 and 71 - 50 = 21. Units
    // would need a further division by 1.5.
    POINTF p{244, 71};
    ASSERT_TRUE(lumScreenToClient(line, &p));
    EXPECT_FLOAT_EQ(p.x, 144);
    EXPECT_FLOAT_EQ(p.y, 21);

    RECTF screen = rect(host());
    EXPECT_FLOAT_EQ(screen.left, 100) << "the host keeps its place on the screen";
    EXPECT_FLOAT_EQ(screen.right, 100 + 750) << "500 units wide";
    EXPECT_FLOAT_EQ(screen.bottom, 50 + 1050) << "700 units high";
    RECTF client{};
    lumGetClientRect(host(), &client);
    EXPECT_FLOAT_EQ(client.right, 500);
    EXPECT_FLOAT_EQ(client.bottom, 700);
    // Sizes the host in pixels, so 300 by 600 at 144 DPI leaves a client area of 200 by 400 units.
    ASSERT_TRUE(MoveWindow(lumGetHWND(host()), 10, 20, 300, 600, TRUE));
    screen = rect(host());
    EXPECT_FLOAT_EQ(screen.left, 10);
    EXPECT_FLOAT_EQ(screen.right, 310) << "a top-level window moves and sizes in pixels";
    lumGetClientRect(host(), &client);
    EXPECT_FLOAT_EQ(client.right, 200);
    EXPECT_FLOAT_EQ(client.bottom, 400);
    // The system's answers on the native window: the window in pixels, its client area in units.
    RECT real{};
    ASSERT_TRUE(GetWindowRect(lumGetHWND(host()), &real));
    EXPECT_EQ(real.left, 10);
    EXPECT_EQ(real.top, 20);
    EXPECT_EQ(real.right, 310);
    EXPECT_EQ(real.bottom, 620);
    ASSERT_TRUE(GetClientRect(lumGetHWND(host()), &real));
    EXPECT_EQ(real.right - real.left, 200);
    EXPECT_EQ(real.bottom - real.top, 400);
}

TEST_F(ToolkitTest, ThemeHelpersFollowTheCurrentTheme) {
    EXPECT_TRUE(SkinColorUtils::IsDefaultTheme());
    EXPECT_EQ(SkinColorUtils::GetCurrentThemeSkinRes(), L"SKIN_DEFAULT");
    // Read while the default theme holds, to have something to compare with after the switch to
    // dark.
    std::uint32_t text = SkinColorUtils::GetThemeSkinColor(13);
    client::lum::setTheme(L"SKIN_DARK");
    EXPECT_FALSE(SkinColorUtils::IsDefaultTheme());
    EXPECT_FALSE(SkinColorUtils::IsDistinctTheme());
    EXPECT_EQ(SkinColorUtils::GetCurrentThemeSkinRes(), L"SKIN_DARK");
    EXPECT_NE(SkinColorUtils::GetThemeSkinColor(13), text);
    for (int index : {10, 11, 12, 13, 26}) EXPECT_EQ(SkinColorUtils::GetThemeSkinColor(index) >> 24, 0xFFu) << index;
    // An index outside the table gives 0, which differs from the theme colours above because its
    // top byte isn't FF.
    EXPECT_EQ(SkinColorUtils::GetThemeSkinColor(-1), 0u);
    EXPECT_EQ(SkinColorUtils::GetThemeSkinColor(1000), 0u);
    client::lum::setTheme(L"SKIN_DISTINCT");
    EXPECT_TRUE(SkinColorUtils::IsDistinctTheme());
    EXPECT_TRUE(SkinColorUtils::GetCurFocusRectanglePic());
    // High contrast is a setting of its own: loading the distinct theme leaves it off, and only
    // the call below turns it on.
    EXPECT_EQ(app()->GetSetting(LUM_SETTING_HIGHCONTRAST), 0u);
    client::lum::setHighContrast(true);
    EXPECT_NE(app()->GetSetting(LUM_SETTING_HIGHCONTRAST), 0u);
}

TEST_F(ToolkitTest, AvatarImageAttachesAndPaints) {
    HWND row = make(res::kObjRow);
    HWND avatar = lumGetDlgItem(row, 53073);
    {
        // The block ends the image's life while the window lives on, so the checks after it see
        // the window with the image detached.
        LumCroppedImage image(true);
        ASSERT_TRUE(image.SubclassWindow(avatar));
        EXPECT_EQ(LumCroppedImage::fromWindow(avatar), &image);
        image.setDefaultAvatarImage(app()->LoadPicture(module(), 20072, 96));
        image.setInitialAndColor(L"AM", 0xFF336699);
        auto ops = client::lum::paint(avatar);
        // Both a default picture and initials have been set, yet a single operation is painted,
        // and it is the picture.
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0].kind, client::lum::PaintOp::Picture);
        EXPECT_EQ(ops[0].picture->id, 20072u);
    }
    EXPECT_EQ(LumCroppedImage::fromWindow(avatar), nullptr) << "gone with the object";
    EXPECT_TRUE(client::lum::paint(avatar).empty());
}

TEST_F(ToolkitTest, InspectGivesTheEffectiveState) {
    HWND panel = make(res::kObjPanel);
    HWND field = lumGetDlgItem(panel, 53404);
    // SWP_NOSIZE makes the two zeros after the position meaningless; the panel only moves.
    lumSetWindowPos(panel, nullptr, 10, 20, 0, 0, SWP_NOSIZE);
    auto info = client::lum::inspect(field);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, "edit");
    EXPECT_EQ(info->objectId, 53380u);
    EXPECT_EQ(info->controlId, 53404u);
    EXPECT_FLOAT_EQ(info->rect.left, 95);
    // The field's rectangle is measured from the host and already includes the panel's new offset:
    // the host's left of 100 plus 95 gives 195.
    EXPECT_FLOAT_EQ(info->screenRect.left, 195);
    EXPECT_FLOAT_EQ(info->screenRect.top, 100);
    // ownVisible is the window's own flag, while visible also depends on its parents, so the field
    // is shown by itself yet not on screen.
    EXPECT_TRUE(info->ownVisible);
    EXPECT_FALSE(info->visible) << "the dial pad is hidden";
    EXPECT_EQ(info->prompt, L"Enter a number");
    EXPECT_EQ(info->font.size, 19.0f);
    EXPECT_EQ(client::lum::inspect(nullptr), std::nullopt);
    EXPECT_EQ(client::lum::findByControlId(panel, 53404), field);
    EXPECT_EQ(client::lum::findByObjectId(panel, 53380), field);
    // Object ids and control ids are looked up separately: 53404 is this field's control id, so a
    // search by object id doesn't find it.
    EXPECT_EQ(client::lum::findByObjectId(panel, 53404), nullptr);
}

TEST_F(ToolkitTest, DumpOfALayoutObjectShowsItsEffectiveAttributes) {
    auto dump = client::lum::dumpLayoutObject(module(), 53436);
    ASSERT_TRUE(dump);
    // Each dumped line gives the kind, object id, position and size, then the flags; a child is
    // indented by two spaces and adds its control id and text.
    EXPECT_NE(dump->find("manage #53436 [0,0 148x150] hidden tab"), std::string::npos) << *dump;
    EXPECT_NE(dump->find("  menuitem #53440 id=53445 [14,44 120x30] tab text=Outgoing"), std::string::npos) << *dump;
    EXPECT_EQ(client::lum::dumpLayoutObject(module(), 4242), std::nullopt);
    // The dump has to build windows to learn their effective state, so this checks that they are
    // gone again afterwards.
    EXPECT_EQ(client::lum::windowCount(), 1u) << "only the host window is left";
}

TEST_F(ToolkitTest, TopLevelWindowsAndResize) {
    HWND tab = make(res::kObjTabRoot);
    HWND popup = app()->CreateFromObject(module(), res::kLayoutKindDropDown, host());
    auto tops = client::lum::topLevelWindows();
    EXPECT_NE(std::find(tops.begin(), tops.end(), host()), tops.end());
    EXPECT_NE(std::find(tops.begin(), tops.end(), popup), tops.end());
    // The tab root is created inside the host, so it isn't listed, while the drop-down made with
    // the host as its owner is a top-level window.
    EXPECT_EQ(std::find(tops.begin(), tops.end(), tab), tops.end());
    EXPECT_EQ(client::lum::popupWindows(), (std::vector<HWND>{popup}));
    client::lum::resize(host(), 300, 200);
    RECTF r = rect(host());
    EXPECT_FLOAT_EQ(r.right - r.left, 300);
    // Resizing changes the size alone; the host's left edge stays at 100.
    EXPECT_FLOAT_EQ(r.left, 100);
}

TEST_F(ToolkitTest, UnloadingTheModuleDropsItsWindowsAndResources) {
    HWND panel = make(res::kObjPanel);
    // After this call the panel's handle is dead and the module has no model, so creating another
    // of its objects fails until its resources are loaded again.
    client::lum::moduleUnloading(module());
    EXPECT_FALSE(lumIsWindow(panel));
    EXPECT_TRUE(lumIsWindow(host())) << "the client's own windows stay";
    EXPECT_EQ(client::lum::loadedResources(module()), nullptr);
    HWND window = nullptr;
    EXPECT_FALSE(lumCreateByObjectID(&window, nullptr, module(), res::kObjRow, nullptr, 0));
}

}  // namespace
}  // namespace chtest
