/*
 * Shows one selected call and its action buttons. ShowRecord splits a selection context into a
 * contact and text properties and writes them into child controls that OnCreate looked up. The
 * action buttons carry out nothing themselves: the client reports its toolbar buttons by name,
 * flags keep their state, UpdateActionButtons applies the flags, and a click goes back to the
 * toolbar button of the same name. The tab manager has to be set before the window is created, or
 * the avatar gets no binding. Pictures depend on the DPI and are loaded again when it changes.
 */
#include "detailview/orlimcallhistorydetailview.h"

#include <cmath>
#include <string_view>

#include "item/displaytext.h"
#include "lum/lumapp.h"
#include "lum/lumcroppedimage.h"
#include "lum/lumwindow.h"
#include "lum/skincolorutils.h"
#include "orlimutils/fileutils.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/commandmanager.h"
#include "pluginutils/lumcroppedimagebinding.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "pluginutils/notifiercallbackproxy.h"
#include "resources/ids.h"
#include "tab/orlimcallhistorytabmanager.h"

namespace {

// Stands in when lumGetDPI reports 0; 96 is the Windows value for 100 percent scaling.
constexpr UINT kDefaultDpi = 96;
// The size of the avatar control itself; kAvatarPhotoSize only takes part in choosing the photo's
// identifier.
constexpr int kAvatarSize = 36;
constexpr int kAvatarPhotoSize = 100;
constexpr std::uint32_t kMissedColor = 0xFFFF5C4A;
constexpr int kCallKindColorIndex = 13;

// LoadPictures copies position i of this list to position i of m_pictures, and the avatar code
// picks by PictureIndex. An id inserted in the middle shifts the later ones, so the enum has to
// change with it.
constexpr std::array<UINT, 7> kPictureIds = {
    res::kPicSelfAvatar100,          res::kPicSelfAvatarOutline100,   res::kPicPresenceInAMeeting100,
    res::kPicPresenceOnACall100,     res::kPicPresencePresenting100,  res::kPicPresenceDoNotDisturb100,
    res::kPicPresenceOutOfOffice100,
};

// A key the context lacks reads as an empty string, so a missing property overwrites the last
// record's text instead of leaving it on screen.
std::wstring property(const OrlimSelectionContextStruct& context, const wchar_t* key) {
    auto it = context.contextProperties.find(key);
    return it == context.contextProperties.end() ? std::wstring() : it->second;
}

// A control that the layout lacks has a null window and is skipped, which spares the callers a
// test of their own.
void show(HWND window, bool visible) {
    if (window) lumShowWindow(window, visible ? TRUE : FALSE);
}

// The null test has to come first, because comparing a null pointer with a string view would read
// through it. The match is exact, including case.
bool named(const wchar_t* name, std::wstring_view button) { return name && button == name; }

void enable(const CLumButton& button, bool enabled) {
    if (button.m_hWnd) button.EnableWindow(enabled ? TRUE : FALSE);
}

void setTooltip(const CLumButton& button, const wchar_t* tooltip) {
    // A null tooltip is set as an empty one, so it replaces the text of an earlier update.
    if (button.m_hWnd) button.SetTooltip(tooltip ? tooltip : L"");
}

// A rectangle on the screen in whole pixels, as the client's toolbar takes it.
RECT screenPixels(const RECTF& rect) {
    // Rounds to the nearest pixel with halves away from zero: 10.5 becomes 11 and -10.5 becomes
    // -11, where a plain cast would cut them to 10 and -10.
    auto pixel = [](float value) { return static_cast<LONG>(std::lround(value)); };
    return RECT{pixel(rect.left), pixel(rect.top), pixel(rect.right), pixel(rect.bottom)};
}

// The message carries a bare pointer. SetNameText passes temporaries that live only until its
// statement ends, so the text has to be sent, not posted.
void setAccessibleText(HWND window, const std::wstring& text) {
    if (window) lumSendMessage(window, LUM_WM_SETACCTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

OrlimCallHistoryDetailView::OrlimCallHistoryDetailView(IOrlimPluginHost* logger)
    : m_logger(logger), m_callbackProxy(std::make_shared<NotifierCallbackProxy>()) {}

// Repeats the teardown of OnDestroy for a view whose window never got WM_DESTROY. If OnCreate
// never ran, m_avatarImage is still null, hence the test.
OrlimCallHistoryDetailView::~OrlimCallHistoryDetailView() {
    CancelInsightsSubscription();
    m_avatarBinding.reset();
    if (m_avatarImage) m_avatarImage->UnsubclassWindow();
    // Once the last reference to the proxy is gone, a Vistrel callback still waiting in the main
    // thread's queue fails its lock and returns before it touches this view.
    m_callbackProxy.reset();
}

// Call SetTabManager first: OnCreate reads m_tabManager once, to build the avatar binding. Success
// needs both a good result and a window handle.
bool OrlimCallHistoryDetailView::Create(HWND parent) {
    HWND window = nullptr;
    return lumCreateByObjectID(&window, parent, g_moduleInstance, res::kObjDetailView, this, 0) && window;
}

// TRUE means that lResult holds the answer; FALSE leaves the message to the toolkit.
BOOL OrlimCallHistoryDetailView::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult,
                                                      DWORD) {
    switch (uMsg) {
    case WM_CREATE:
        lResult = OnCreate();
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;  // the toolkit goes on destroying
    case LUM_WM_DPICHANGED:
        OnZoomed();
        lResult = 0;
        return TRUE;
    case WM_COMMAND:
        // Only the control id in the low word is looked at. The notification code in the high word
        // is ignored, so any command from these ids counts as a click.
        switch (LOWORD(wParam)) {
        case res::kIdDetailAddContact:
            lResult = onAddContactClicked();
            return TRUE;
        case res::kIdDetailChat:
            lResult = onChatButtonClicked();
            return TRUE;
        case res::kIdDetailCall:
            lResult = onCallButtonClicked();
            return TRUE;
        case res::kIdDetailSplitCall:
            lResult = onSplitCallButtonClicked();
            return TRUE;
        case res::kIdDetailVistrel:
            lResult = OnVistrelClicked();
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

LRESULT OrlimCallHistoryDetailView::OnCreate() {
    constexpr const char* kFunction = "OrlimCallHistoryDetailView::OnCreate";
    if (m_logger) CH_LOG(6, kFunction, "-->");
    // A control missing from the layout leaves its wrapper without a window, which is why later
    // code tests m_hWnd before using one.
    m_nameText = GetDlgItem(res::kIdDetailName);
    m_presenceButton = GetDlgItem(res::kIdDetailPresence);
    m_durationText = GetDlgItem(res::kIdDetailDuration);
    m_callKindText = GetDlgItem(res::kIdDetailCallKind);
    m_dateText = GetDlgItem(res::kIdDetailDate);
    m_timeText = GetDlgItem(res::kIdDetailTime);
    m_addContactButton = GetDlgItem(res::kIdDetailAddContact);
    m_chatButton = GetDlgItem(res::kIdDetailChat);
    m_callButton = GetDlgItem(res::kIdDetailCall);
    m_splitCallButton = GetDlgItem(res::kIdDetailSplitCall);
    m_contentPane = GetDlgItem(res::kIdDetailContent);
    m_blankPane = GetDlgItem(res::kIdDetailBlankPane);
    m_vistrelButton = GetDlgItem(res::kIdDetailVistrel);
    // The layout's presence line is a placeholder; it stays empty until a presence is known.
    if (m_presenceButton.m_hWnd) m_presenceButton.SetWindowText(L"");

    // The action buttons stay hidden and disabled until the client reports its toolbar buttons.
    // Setting the flags here as well gives a window created again for the same view the same
    // start.
    m_callHidden = m_chatHidden = m_addContactHidden = true;
    m_callEnabled = m_chatEnabled = m_addContactEnabled = false;
    m_plainCallMode = true;
    UpdateActionButtons();

    // The image object exists even if the layout has no avatar control, so later code needs to
    // test only the pointer.
    m_avatarImage = std::make_shared<LumCroppedImage>(true);
    if (HWND avatar = GetDlgItem(res::kIdDetailAvatar)) m_avatarImage->SubclassWindow(avatar);
    m_avatarImage->setSize(kAvatarSize);
    const UINT dpi = CurrentDpi();
    LoadPictures(dpi);
    m_avatarImage->setDefaultAvatarImage(m_defaultAvatar);

    const std::string representation = FileUtils::getDpiAppropriateAvatarIdentifier(dpi, kAvatarPhotoSize);
    // Without a tab manager or panel there is no contact service: no binding is made, and
    // m_presenceStyleFlag stays false, which selects the classic presence icons.
    if (const auto panel = m_tabManager ? m_tabManager->GetPanel() : nullptr) {
        // Copied once, so a later change of the tab manager's flag does not reach this view.
        m_presenceStyleFlag = m_tabManager->m_presenceStyleFlag;
        // Both callbacks capture this without a guard. The binding must therefore be released
        // before the view goes, as OnDestroy and the destructor do.
        m_avatarBinding = std::make_shared<LumCroppedImageBinding>(
            m_avatarImage, representation,
            [this](const std::shared_ptr<VarnelUnified::Presence>& presence, bool focused) {
                return GetPresencePicture(presence, focused);
            },
            [this](const std::shared_ptr<VarnelUnified::Presence>& presence) { return GetOutOfOfficePicture(presence); },
            panel->GetContactService());
    }
    // Kept for the life of the view, because each update of "AddContactButton" sets this text in
    // place of the client's.
    m_addContactTooltip = LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrAddToContacts);
    if (m_logger) {
        CH_TRACE_ACTION(m_hWnd, L"MESSAGE", 0, L"OrlimCallHistoryDetailView oncreate.", kFunction);
        CH_LOG(6, kFunction, "<--");
    }
    return 0;
}

// The view object can outlive its window, so the sources of callbacks are cut here and not only in
// the destructor. The binding goes first, so that it no longer feeds an image that has lost its
// window.
void OrlimCallHistoryDetailView::OnDestroy() {
    m_avatarBinding.reset();
    if (m_avatarImage) m_avatarImage->UnsubclassWindow();
    CancelInsightsSubscription();
    if (m_logger)
        CH_TRACE_ACTION(m_hWnd, L"MESSAGE", 0, L"OrlimCallHistoryDetailView OnDestroy.",
                        "OrlimCallHistoryDetailView::OnDestroy");
}

UINT OrlimCallHistoryDetailView::CurrentDpi() const {
    const UINT dpi = lumGetDPI(m_hWnd);
    return dpi == 0 ? kDefaultDpi : dpi;
}

// Loading only replaces the members; the avatar control has to be given the new default picture as
// well.
void OrlimCallHistoryDetailView::OnZoomed() {
    LoadPictures(CurrentDpi());
    if (m_avatarImage) m_avatarImage->setDefaultAvatarImage(m_defaultAvatar);
    if (m_logger)
        CH_TRACE_ACTION(m_hWnd, L"MESSAGE", 0, L"OrlimCallHistoryDetailView onZoomed.",
                        "OrlimCallHistoryDetailView::OnZoomed");
}

void OrlimCallHistoryDetailView::LoadPictures(UINT dpi) {
    CLumApp* app = CLumApp::GetCurrentSession();
    // Without a current session the pictures loaded earlier stay in use.
    if (!app) return;
    m_defaultAvatar = app->LoadPicture(g_resourceInstance, res::kPicAvatarSpace100, dpi);
    for (std::size_t i = 0; i < kPictureIds.size(); ++i) m_pictures[i] = app->LoadPicture(g_resourceInstance, kPictureIds[i], dpi);
    // Loaded again only if it was loaded before. While it is null, no record without a contact has
    // needed it, and ShowRecord loads it at the DPI of that moment.
    if (m_noContactAvatar) m_noContactAvatar = app->LoadPicture(g_resourceInstance, res::kPicAvatar100, dpi);
}

void OrlimCallHistoryDetailView::ShowRecord(const SelectionContext& context) {
    // A null context leaves the shown record in place; it does not bring up the blank pane.
    if (!context) return;
    if (m_blankPane.m_hWnd && (lumGetStyle(m_blankPane) & WS_VISIBLE)) show(m_blankPane, false);

    // Of several selected items only the first is shown. With no selection the context's default
    // item takes its place.
    const OrlimSelectedItem& item = context->selectedItems.empty() ? context->defaultItem : context->selectedItems.front();
    m_currentContact = item.contact;

    // With no previous contact the old URI reads "initial", so even a first contact with an empty
    // URI counts as another person. The sequence contact A, no contact, contact A also gives
    // "initial" against A's URI, so A is connected again after the record in between let go of the
    // avatar.
    const std::string oldUri = m_previousContact ? m_previousContact->getUri() : std::string("initial");
    const std::string newUri = m_currentContact ? m_currentContact->getUri() : std::string();
    // Contacts without a URI are told apart by object: two callers known only by their numbers are
    // two people, and the avatar must not keep showing the first.
    const bool otherPerson = newUri != oldUri || (newUri.empty() && m_currentContact != m_previousContact);
    // Another call with the same URI skips this block and keeps the binding, so the avatar is not
    // reset while moving through one person's calls.
    if (m_currentContact && otherPerson) {
        // A record without a contact may have left m_noContactAvatar as the default, so the usual
        // one is put back first.
        if (m_avatarImage) m_avatarImage->setDefaultAvatarImage(m_defaultAvatar);
        ConnectAvatar();
        if (m_presenceStyleFlag) {
            // Cancelled before SubscribeInsights overwrites m_insightsSubscription; otherwise the
            // old connection would stay active with no handle left to end it.
            CancelInsightsSubscription();
            m_currentContact->requestVistrelData(true);
            SubscribeInsights();
        }
    }

    if (!m_currentContact) {
        // Nobody to follow: the last contact's changes must not reach this record's avatar.
        ConnectAvatar();
        CancelInsightsSubscription();
        // An empty text hides the button, which the last contact may have left visible.
        SetInsightsButtonVisible(std::string());
        SetNameText(std::string(), std::wstring());
        if (!m_noContactAvatar)
            if (CLumApp* app = CLumApp::GetCurrentSession())
                m_noContactAvatar = app->LoadPicture(g_resourceInstance, res::kPicAvatar100, CurrentDpi());
        // The control may still hold the last contact's photo and initials, so both are cleared
        // along with setting the picture for nobody.
        if (m_avatarImage) {
            m_avatarImage->freeImage();
            m_avatarImage->setDefaultAvatarImage(m_noContactAvatar);
            m_avatarImage->setInitialAndColor(L"", 0);
        }
        // GetPresencePicture writes the presence line only while there is a contact, so the last
        // person's icon and text have to be removed here.
        if (m_presenceButton.m_hWnd) {
            m_presenceButton.SetForePic(LumPicture());
            m_presenceButton.SetWindowText(L"");
        }
    } else {
        SetNameText(m_currentContact->getDisplayName(), property(*context, L"CallNumber"));
    }

    SetCallTypeText(property(*context, L"CallTypeString"));
    if (m_durationText.m_hWnd) m_durationText.SetWindowText(property(*context, L"CallDuration"));
    SetStartTimeText(property(*context, L"CallStartTime"));
    // Shown only after the texts are in place, so the pane does not appear with the previous
    // record's text.
    if (m_contentPane.m_hWnd && !(lumGetStyle(m_contentPane) & WS_VISIBLE)) show(m_contentPane, true);
    // Comes last, because the comparison above needs the contact of the record shown before.
    m_previousContact = m_currentContact;
}

// Only the panes are switched. Contact, binding and texts stay, so going back to the same person
// needs no new connection.
void OrlimCallHistoryDetailView::ShowBlankView() {
    if (m_contentPane.m_hWnd && (lumGetStyle(m_contentPane) & WS_VISIBLE)) show(m_contentPane, false);
    if (m_blankPane.m_hWnd && !(lumGetStyle(m_blankPane) & WS_VISIBLE)) show(m_blankPane, true);
}

void OrlimCallHistoryDetailView::SetNameText(const std::string& name, const std::wstring& recordedNumber) {
    // The row's rule and cleaning: the view names the caller exactly as the list does.
    const std::wstring who = chdisplay::CallerName(name, recordedNumber);
    if (m_nameText.m_hWnd) m_nameText.SetWindowText(who);
    // The spoken names include the caller: if CallerName yields "Ann", the chat button reads "chat
    // with Ann". Both call buttons get the same text, since at most one of them is shown.
    setAccessibleText(m_addContactButton, L"add " + who + L" to contact");
    setAccessibleText(m_chatButton, L"chat with " + who);
    setAccessibleText(m_callButton, L"call with " + who);
    setAccessibleText(m_splitCallButton, L"call with " + who);
}

void OrlimCallHistoryDetailView::SetCallTypeText(const std::wstring& text) {
    if (!m_callKindText.m_hWnd) return;
    // A missed call is recognised by its displayed text alone. The context's text has to equal
    // this localized string exactly, or the call gets the theme colour.
    const bool missed = text == LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrMissed);
    const std::uint32_t color = missed ? kMissedColor : SkinColorUtils::GetThemeSkinColor(kCallKindColorIndex);
    // The colour goes first, so that the new text does not appear in the last record's colour.
    lumSendMessage(m_callKindText, LUM_WM_SETTEXTCOLOR, color, 0);
    m_callKindText.SetWindowText(text);
}

void OrlimCallHistoryDetailView::SetStartTimeText(const std::wstring& text) {
    std::wstring date;
    std::wstring time;
    // The text is split at the first line feed: "Monday\n10:15" gives the date "Monday" and the
    // time "10:15". Without a line feed, "10:15" is all time and the date becomes the localized
    // word for today. An empty text takes that second path too.
    if (const auto feed = text.find(L'\n'); feed != std::wstring::npos) {
        date = text.substr(0, feed);
        time = text.substr(feed + 1);
    } else {
        date = LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrToday);
        time = text;
    }
    if (m_dateText.m_hWnd) m_dateText.SetWindowText(date);
    if (m_timeText.m_hWnd) m_timeText.SetWindowText(time);
}

void OrlimCallHistoryDetailView::onAddOrUpdateToolbarButton(const wchar_t* name, int enabled, const wchar_t* tooltip) {
    if (!name || !*name) return;
    if (m_logger)
        CH_LOG(5, "OrlimCallHistoryDetailView::onAddOrUpdateToolbarButton", "buttonType: [", name, "] isEnabled: [",
               enabled, "] tooltipText: [", tooltip, "]");
    if (named(name, L"ChatButton")) {
        setTooltip(m_chatButton, tooltip);
        m_chatEnabled = enabled != 0;
        m_chatHidden = false;
    } else if (named(name, L"CallButton")) {
        // The plain and the split button are two forms of one action and share m_callEnabled and
        // m_callHidden; the one reported last is shown. "CallButton" followed by "CallArrowButton"
        // leaves m_plainCallMode false, so only the split button is visible.
        m_plainCallMode = true;
        setTooltip(m_callButton, tooltip);
        m_callEnabled = enabled != 0;
        m_callHidden = false;
    } else if (named(name, L"CallArrowButton")) {
        m_plainCallMode = false;
        setTooltip(m_splitCallButton, tooltip);
        m_callEnabled = enabled != 0;
        m_callHidden = false;
    } else if (named(name, L"AddContactButton")) {
        // The view names the action itself, whatever the client calls it.
        setTooltip(m_addContactButton, m_addContactTooltip.c_str());
        m_addContactEnabled = enabled != 0;
        m_addContactHidden = false;
    }
    // A name that matched nothing has changed no flag, so the controls then just get their present
    // state again.
    UpdateActionButtons();
}

void OrlimCallHistoryDetailView::onRemoveToolbarButton(const wchar_t* name) {
    if (named(name, L"ChatButton")) {
        m_chatHidden = true;
        m_chatEnabled = false;
    } else if (named(name, L"CallButton") || (named(name, L"CallArrowButton") && !m_plainCallMode)) {
        // The two call buttons share their flags: the arrow button goes only while it is the one shown.
        m_callHidden = true;
        m_callEnabled = false;
    } else if (named(name, L"AddContactButton")) {
        m_addContactHidden = true;
        m_addContactEnabled = false;
    } else {
        // Unknown and null names end here, and so does "CallArrowButton" while the plain button is
        // shown. If the client adds "CallButton" and then removes "CallArrowButton", the button
        // just added stays.
        return;
    }
    UpdateActionButtons();
}

void OrlimCallHistoryDetailView::onEnableToolbarButton(const wchar_t* name, bool enabled) {
    const bool plain = named(name, L"CallButton");
    if (!plain && !named(name, L"CallArrowButton")) return;
    // Kept in the shared flag too, so that the next refresh of the buttons does not undo it.
    m_callEnabled = enabled;
    // Only the named control changes at once. The other call button takes the shared state at the
    // next UpdateActionButtons.
    enable(plain ? m_callButton : m_splitCallButton, enabled);
}

void OrlimCallHistoryDetailView::UpdateActionButtons() {
    // While the call action is hidden, the enable state of its buttons is left alone; it is
    // applied when one of them is shown again.
    if (m_callHidden) {
        show(m_callButton, false);
        show(m_splitCallButton, false);
    } else {
        enable(m_callButton, m_callEnabled);
        enable(m_splitCallButton, m_callEnabled);
        show(m_callButton, m_plainCallMode);
        show(m_splitCallButton, !m_plainCallMode);
    }
    enable(m_chatButton, m_chatEnabled);
    enable(m_addContactButton, m_addContactEnabled);
    show(m_chatButton, !m_chatHidden);
    show(m_addContactButton, !m_addContactHidden);
}

void OrlimCallHistoryDetailView::ClickActionButton(const CLumButton& button, const wchar_t* toolbarName,
                                                   MenuOwner owner, const wchar_t* trace, const char* function) {
    if (m_tabManager && button.m_hWnd) {
        // The rectangle starts in the button's own coordinates and is converted in place: a button
        // of 80 by 32 at screen position 300, 200 goes from (0, 0, 80, 32) to (300, 200, 380,
        // 232).
        RECTF rect{};
        lumGetClientRect(button, &rect);
        lumClientToScreen(button, &rect);
        // An id of 0 means that the toolbar has no such button; the click is then only traced.
        if (const LONG buttonId = m_tabManager->FindDetailToolbarButtonId(toolbarName)) {
            // The split call's number menu drops from the view itself; the others from the tab.
            HWND window = lumGetHWND(owner == MenuOwner::DetailView ? m_hWnd : m_tabManager->GetWindow());
            m_tabManager->ClickDetailToolbarButton(buttonId, window, screenPixels(rect));
        }
    }
    if (m_logger) CH_TRACE_ACTION(button, L"COMMAND", static_cast<std::uint16_t>(button.GetDlgCtrlID()), trace, function);
}

// The click handlers differ only in control, toolbar name, menu owner and trace text. The name has
// to be the one under which the client reports the button, or the id lookup finds nothing.
LRESULT OrlimCallHistoryDetailView::onAddContactClicked() {
    ClickActionButton(m_addContactButton, L"AddContactButton", MenuOwner::TabManager, L"Add  contact button clicked. ",
                      "OrlimCallHistoryDetailView::onAddContactClicked");
    return 0;
}

LRESULT OrlimCallHistoryDetailView::onChatButtonClicked() {
    ClickActionButton(m_chatButton, L"ChatButton", MenuOwner::TabManager, L"Chat button clicked. ",
                      "OrlimCallHistoryDetailView::onChatButtonClicked");
    return 0;
}

LRESULT OrlimCallHistoryDetailView::onCallButtonClicked() {
    ClickActionButton(m_callButton, L"CallButton", MenuOwner::TabManager, L"Call button clicked. ",
                      "OrlimCallHistoryDetailView::onCallButtonClicked");
    return 0;
}

LRESULT OrlimCallHistoryDetailView::onSplitCallButtonClicked() {
    ClickActionButton(m_splitCallButton, L"CallArrowButton", MenuOwner::DetailView, L"Call split button clicked. ",
                      "OrlimCallHistoryDetailView::onSplitCallButtonClicked");
    return 0;
}

LRESULT OrlimCallHistoryDetailView::OnVistrelClicked() {
    // A new context with the shown contact as its single item makes the command act on this
    // person, whatever is selected in the list.
    auto context = std::make_shared<OrlimSelectionContextStruct>(false);
    OrlimSelectedItem item;
    item.contact = m_currentContact;
    context->selectedItems.push_back(std::move(item));
    // Without a command manager the click does nothing.
    if (CommandManager* commands = CommandManager::instance()) commands->runCommandByName("ViewVistrel", context);
    return 0;
}
