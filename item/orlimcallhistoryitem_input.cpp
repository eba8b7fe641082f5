// The row's message map: pointer, keyboard and call-button input, painting, window end.
#include <algorithm>
#include <array>
#include <string_view>

#include "item/eventforwarder.h"
#include "item/orlimcallhistoryitem.h"
#include "lum/lumapp.h"
#include "lum/lumuser32.h"
#include "lum/lumwindow.h"
#include "lum/skincolorutils.h"
#include "orlimutils/stringutils.h"
#include "panel/callhistorylistctrlview.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/commandmanager.h"
#include "pluginutils/telephonyutils.h"
#include "resources/ids.h"
#include "tab/orlimcallhistorytabmanager.h"
#include "varnel/telephony.h"

namespace {

constexpr std::int32_t kProtocolClientToClient = 1;
constexpr UINT kVkA = 0x41;
constexpr int kCallButtonPictureSize = 32;
constexpr std::int32_t kCallButtonModeReplacesTime = 1;
constexpr std::int32_t kDialResultAccepted = 1;
// The starting value handed to the line-unavailable box; if the box leaves it untouched,
// OnCallButton treats the answer as a refusal.
constexpr std::int32_t kDialResultUndecided = 2;

// Theme colours of the row background.
constexpr int kThemeColorRowNormal = 10;
constexpr int kThemeColorRowHovered = 11;
constexpr int kThemeColorRowSelected = 12;
// Windows system colours used in high contrast.
constexpr int kSysColorHighlight = 13;
constexpr int kSysColorButtonFace = 15;

// Names under which a caller hides who they are: no contact card details for them.
constexpr std::array<std::string_view, 6> kWithheldNames = {"Private", "Unknown", "Anonymous",
                                                            "private", "unknown", "anonymous"};

// COLORREF keeps red in the low byte, the drawing colour keeps it in the third, below an alpha of
// 0xFF. So 0x00332211 has red 0x11, green 0x22 and blue 0x33 and becomes 0xFF112233.
std::uint32_t opaqueFromColorref(COLORREF color) {
    const std::uint32_t red = color & 0xFF;
    const std::uint32_t green = (color >> 8) & 0xFF;
    const std::uint32_t blue = (color >> 16) & 0xFF;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

RECTF normalised(RECTF rect) {
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
    return rect;
}

// The cast drops the fraction towards zero: 12.9 gives "12" and -12.9 gives "-12".
std::wstring decimal(float value) { return std::to_wstring(static_cast<long>(value)); }

std::wstring lineText(const std::shared_ptr<VarnelUnified::CommunicationHistoryItem>& record) {
    return std::to_wstring(record ? record->getLineId() : 0u);
}

// The id goes into the low word with a notification code of 0, as WM_COMMAND handlers read it with
// LOWORD.
void sendCommand(HWND window, int id) {
    lumSendMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), 0), 0);
}

}  // namespace

BOOL OrlimCallHistoryItem::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                                LRESULT& lResult, DWORD dwMsgMapID) {
    // Decoded for every message but meaningful only for pointer ones. The macros keep the sign, so
    // a point left of or above the window stays negative.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // A case that returns TRUE ends the message here; one that breaks lets CListItem handle it as
    // well, after the row's own part.
    switch (uMsg) {
    case WM_PRINTCLIENT:
        lResult = OnPaint(reinterpret_cast<HDC>(wParam));
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), point);
        lResult = 0;
        return TRUE;
    case WM_MOUSELEAVE:
        // The row reads wParam as the window the pointer moves to; OnMouseLeave uses it to tell a
        // real leave from a step onto the call button.
        OnMouseLeave(reinterpret_cast<HWND>(wParam));
        lResult = 0;
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), point);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), point);
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDbClick(static_cast<UINT>(wParam), point);
        lResult = 0;
        return TRUE;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam));
        break;
    case WM_KEYDOWN:
        if (OnKeyDown(static_cast<UINT>(wParam))) {
            lResult = 0;
            return TRUE;
        }
        break;
    case WM_KEYUP:
        // Releasing the key makes the next press count as a new one, so it may call again.
        m_keyCallBackDone = false;
        lResult = 0;
        return TRUE;
    case WM_SETFOCUS:
        OnSetFocus();
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case LUM_WM_DPICHANGED:
        OnDpiChanged(static_cast<UINT>(wParam));
        lResult = 0;
        break;
    case WM_COMMAND:
        // Only the call button's own id is taken. Other commands, such as those sent by
        // sendCommand, go on to CListItem.
        if (LOWORD(wParam) == res::kIdRowCallButton) {
            OnCallButton();
            lResult = 0;
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CListItem::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

// ---------------------------------------------------------------------------------------------
// Painting

int OrlimCallHistoryItem::RowPaintState(bool selected, bool listFocused, bool hovered, bool pressed) {
    // Being pressed counts only under the pointer: an unselected row that is pressed but not
    // hovered is 0. A selected row in a list without focus is 1, the same as a hovered one,
    // whatever the pointer does.
    if (!selected) return hovered ? (pressed ? 2 : 1) : 0;
    if (!listFocused) return 1;
    if (!hovered) return 3;
    return pressed ? 5 : 4;
}

std::uint32_t OrlimCallHistoryItem::GetBackgroundColor(int state) {
    // In high contrast, states 1 to 5 share the system highlight colour, so hovered and selected
    // rows look alike there; theme colours tell them apart otherwise.
    const bool highContrast = CLumApp::GetCurrentSession()->GetSetting(LUM_SETTING_HIGHCONTRAST) != 0;
    switch (state) {
    case 1:
    case 2:
        return highContrast ? opaqueFromColorref(GetSysColor(kSysColorHighlight))
                            : SkinColorUtils::GetThemeSkinColor(kThemeColorRowHovered);
    case 3:
    case 4:
    case 5:
        return highContrast ? opaqueFromColorref(GetSysColor(kSysColorHighlight))
                            : SkinColorUtils::GetThemeSkinColor(kThemeColorRowSelected);
    default:
        return highContrast ? opaqueFromColorref(GetSysColor(kSysColorButtonFace))
                            : SkinColorUtils::GetThemeSkinColor(kThemeColorRowNormal);
    }
}

LRESULT OrlimCallHistoryItem::OnPaint(HDC dc) {
    CLumApp* app = lumGetApp20190619(m_hWnd);
    if (!dc || !app) return 0;
    const bool listFocused = m_ownerList && m_ownerList->HasFocus();
    const int state = RowPaintState(GetSel() != 0, listFocused, m_hovered, m_pressed);
    const RECTF client = GetClientRect();
    // State 0 paints nothing, which leaves whatever is already behind the row visible.
    if (state != 0) app->FillRect(dc, client, GetBackgroundColor(state));
    const int itemState = GetState();
    // The focus rectangle needs three things at once: a distinct theme, focus in the list, and a
    // hover or focus state of the item itself. It is drawn after the fill so that the background
    // does not cover it.
    if (SkinColorUtils::IsDistinctTheme() && listFocused && (itemState == LUM_STATE_HOVER || itemState == LUM_STATE_FOCUS))
        app->DrawPicture(dc, SkinColorUtils::GetCurFocusRectanglePic(), client);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Pointer

bool OrlimCallHistoryItem::IsWithheldName(const std::string& name) {
    // The comparison is exact, so only the listed spellings match: "private" does, "PRIVATE" does
    // not.
    return std::find(kWithheldNames.begin(), kWithheldNames.end(), name) != kWithheldNames.end();
}

void OrlimCallHistoryItem::SetAddressTexts(OrlimSelectedItem& item,
                                           const std::shared_ptr<VarnelUnified::Contact>& contact) {
    if (!contact) return;
    const std::wstring uri = orlim::toWideString(contact->getUri());
    item.text2 = uri;
    item.text3 = uri;
    item.text4 = orlim::toWideString(contact->getEmailAddress());
    item.text5 = uri;
}

void OrlimCallHistoryItem::FillAddress(OrlimSelectedItem& item, const std::shared_ptr<VarnelUnified::Contact>& contact,
                                       const std::shared_ptr<VarnelUnified::CommunicationHistoryItem>& record) {
    // The contact's URI wins. Only without one is the record's remote number passed on, as a
    // property rather than as one of the text fields; with neither, the item stays as it was.
    if (contact && !contact->getUri().empty()) {
        SetAddressTexts(item, contact);
        return;
    }
    if (record) item.properties[L"PhoneNumber"] = orlim::toWideString(record->getRemoteNumber());
}

void OrlimCallHistoryItem::OnMouseMove(UINT, POINT point) {
    // The selection is built once per visit: m_hovered stays set until OnMouseLeave clears it, so
    // further moves skip the toolbar update.
    if (!m_hovered) {
        m_hovered = true;
        if (m_tabManager && m_contact) {
            auto current = std::make_shared<OrlimSelectionContextStruct>();
            OrlimSelectedItem entry;
            entry.contact = m_contact;
            const std::string name = m_contact->getDisplayName();
            entry.text1 = orlim::toWideString(name);
            // For a withheld name only the contact and its name go into the entry; neither URI,
            // e-mail address nor number is added.
            if (!IsWithheldName(name)) FillAddress(entry, m_contact, m_record);
            current->selectedItems.push_back(std::move(entry));
            // The client's row toolbar (the call button's menu) follows the row under the pointer.
            m_tabManager->UpdateListToolbar(m_record, current);
            // The toolbar was given this same object, not a copy. ShowContactCard later writes the
            // card's rectangle into it.
            m_hoverContext = current;
        }
    }

    const RECTF avatar = m_avatarElement.GetClientRect();
    const float x = static_cast<float>(point.x);
    const float y = static_cast<float>(point.y);
    // Left and top edges count as inside, right and bottom as outside. The test runs on every
    // move, so the card is asked for again while the pointer stays on the avatar.
    if (m_avatarElement.m_hWnd && avatar.left <= x && x < avatar.right && avatar.top <= y && y < avatar.bottom)
        ShowContactCard(m_hoverContext);

    RefreshVisualState();
    Invalidate();
}

void OrlimCallHistoryItem::ShowContactCard(const SelectionContext& context) {
    // The context is null until a row with a contact has been hovered, and then no card can be
    // shown.
    if (!context || m_destroyed || !IsWindow()) return;

    RECTF row = GetClientRect();
    lumClientToScreen(m_hWnd, &row);
    RECTF avatar = m_avatarElement.GetWindowRect();
    lumClientToScreen(m_avatarElement.m_hWnd, &avatar);
    // Puts the edges in order after the conversion to screen coordinates, so that the left value
    // passed on is not greater than the right.
    avatar = normalised(avatar);
    // Starts as zeros, which are what is passed on when there is no hub window.
    RECT hub{};
    if (g_hubWindow) ::GetWindowRect(g_hubWindow, &hub);

    const auto panel = m_tabManager ? m_tabManager->GetPanel() : nullptr;
    // Horizontally the card is given the avatar's edges when a detail view is open and the hub
    // window's edges otherwise; vertically it is given the row's edges in both cases.
    if (panel && panel->HasDetailView()) {
        context->contextProperties[L"ContactRect.left"] = decimal(avatar.left);
        context->contextProperties[L"ContactRect.right"] = decimal(avatar.right);
    } else {
        context->contextProperties[L"ContactRect.left"] = std::to_wstring(hub.left);
        context->contextProperties[L"ContactRect.right"] = std::to_wstring(hub.right);
    }
    context->contextProperties[L"ContactRect.top"] = decimal(row.top);
    context->contextProperties[L"ContactRect.bottom"] = decimal(row.bottom);
    if (CommandManager* commands = CommandManager::instance())
        commands->runCommandByNameAsync("OpenContactCard", context);
}

void OrlimCallHistoryItem::OnMouseLeave(HWND next) {
    if (m_destroyed) return;
    // With the call button disabled, a leave that names no next window is ignored and the row
    // stays hovered.
    if (m_callButton.IsWindowEnabled() || next) {
        // Moving between the row and its call button is not a leave. Without this check the hover
        // state and the contact card would go away as the pointer reached the button.
        if (next != m_callButton.m_hWnd && next != m_hWnd) {
            m_hovered = false;
            Invalidate();
            if (CommandManager* commands = CommandManager::instance())
                commands->runCommandByNameAsync("HideContactCard", std::make_shared<OrlimSelectionContextStruct>());
        }
    }
    // Runs even when the hover was kept, so the visual state follows after each leave.
    RefreshVisualState();
}

void OrlimCallHistoryItem::OnLButtonDown(UINT, POINT) {
    m_pressed = true;
    Invalidate();
}

void OrlimCallHistoryItem::OnLButtonUp(UINT, POINT) {
    CH_TRACE_ACTION(m_hWnd, L"UNKNOWN", res::kLayoutRow,
                    L"Call history item left button click on [" + lineText(m_record) + L"]",
                    "OrlimCallHistoryItem::OnLButtonUp");
    m_pressed = false;
    Invalidate();
}

void OrlimCallHistoryItem::OnLButtonDbClick(UINT, POINT) {
    CH_TRACE_ACTION(m_hWnd, L"UNKNOWN", res::kLayoutRow,
                    L"Call history item double click to call on [" + lineText(m_record) + L"]",
                    "OrlimCallHistoryItem::OnLButtonDbClick");
    // Cleared first because OnKeyDown sends this same message for Enter and Space and reads the
    // flag afterwards to learn whether a call was started.
    m_doubleClickCalledBack = false;
    if (!m_record || IsNamePlaceholder()) return;
    // Client-to-client records are called directly by contact. Others go through the place-call
    // command, except conferences, for which nothing happens and the flag stays false.
    if (m_record->getProtocolType() == kProtocolClientToClient) {
        StartDirectCall();
        m_doubleClickCalledBack = true;
    } else if (!m_record->isConference()) {
        sendCommand(m_hWnd, res::kCmdPlaceCall);
        m_doubleClickCalledBack = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Keyboard

BOOL OrlimCallHistoryItem::OnKeyDown(UINT virtualKey) {
    const bool callKey = virtualKey == static_cast<UINT>(VK_RETURN) || virtualKey == static_cast<UINT>(VK_SPACE);
    // Any other key ends the pairing of a call key with its character, so the next Enter or Space
    // is free to call.
    if (!callKey) m_keyCallBackDone = false;
    if (virtualKey == static_cast<UINT>(VK_DELETE)) {
        sendCommand(m_hWnd, res::kCmdDelete);
        return TRUE;
    }
    // GetKeyState sets the high bit while a key is down, which makes the result negative.
    if (virtualKey == kVkA && GetKeyState(VK_CONTROL) < 0) {
        if (m_ownerList) m_ownerList->SelectAllItems();
        return TRUE;
    }
    if (virtualKey == static_cast<UINT>(VK_UP) || virtualKey == static_cast<UINT>(VK_DOWN)) {
        // Only the Recents list knows how far the selection may move; any other list keeps it.
        auto* list = dynamic_cast<CallHistoryListCtrlView*>(m_ownerList);
        // TRUE swallows the arrow key, so CListItem does not move the selection either.
        if (!list || !list->m_hWnd) return TRUE;
        LRESULT ignored = 0;
        // The list's own answer is returned: if it did not handle the key, CListItem gets to see
        // it.
        return list->ProcessWindowMessage(list->m_hWnd, WM_KEYDOWN, virtualKey, 0, ignored);
    }
    if (callKey) {
        // The same press may come back through the list, and its character follows: one call per press.
        if (m_keyCallBackDone) return FALSE;
        // SendMessage returns only after the double-click handler has run, so the flag read on the
        // last line belongs to this press. Example: Enter on a callable row sets
        // m_keyCallBackDone, its WM_CHAR and any auto-repeat then find it set, and WM_KEYUP clears
        // it.
        m_doubleClickCalledBack = false;
        SendMessage(WM_LBUTTONDBLCLK, 0, 0);
        m_keyCallBackDone = m_doubleClickCalledBack;
    }
    return FALSE;
}

void OrlimCallHistoryItem::OnChar(UINT character) {
    if (character != static_cast<UINT>(VK_RETURN) && character != static_cast<UINT>(VK_SPACE)) return;
    // Reached with the flag unset when the key-down placed no call; otherwise the character
    // belongs to a press that has already called.
    if (m_keyCallBackDone) return;
    if (!m_record || IsNamePlaceholder()) return;
    if (m_record->getProtocolType() == kProtocolClientToClient)
        StartDirectCall();
    else
        sendCommand(m_hWnd, res::kCmdPlaceCall);
    m_keyCallBackDone = true;
}

void OrlimCallHistoryItem::OnSetFocus() {
    m_keyCallBackDone = false;
    m_pressed = true;
    UpdateLineIconVisibility();
}

// ---------------------------------------------------------------------------------------------
// Calls and the call button

void OrlimCallHistoryItem::StartDirectCall() {
    const auto telephony = GetTelephonyService();
    // Does nothing, and tells the caller nothing, when there is no contact, no telephony service,
    // or the service says the contact cannot be called.
    if (!m_contact || !telephony || !telephony->canCallContact(m_contact)) return;
    telephony->callContact(m_contact->getUri(), m_contact->getPresenceAddress(),
                           TelephonyUtils::getStartCallWithVideo(g_serviceFactory));
}

void OrlimCallHistoryItem::SetCallButton(UINT pictureId, HINSTANCE pictureModule, std::int32_t menuKind,
                                         std::int32_t mode, bool enabled, const std::wstring& tooltip) {
    m_callButton.EnableWindow(enabled ? TRUE : FALSE);
    m_callButton.SetTooltip(tooltip);
    m_callButton.SetForePic(pictureId, pictureModule);
    m_callButton.SetPicSize(kCallButtonPictureSize, kCallButtonPictureSize);
    m_callMenuKind = menuKind;
    // Mode 1 alone makes the button a hover button; every other value turns that off again, so the
    // flag always matches the last call.
    m_callButtonOnHover = mode == kCallButtonModeReplacesTime;
}

void OrlimCallHistoryItem::OnCallButton() {
    CH_TRACE_ACTION(m_callButton.m_hWnd, L"COMMAND", res::kIdRowCallButton,
                    L"Call button clicked for call history item on [" + lineText(m_record) + L"]",
                    "OrlimCallHistoryItem::OnCallButton");
    // Selecting comes before the early return, so a click selects the row even when no menu can be
    // opened for it.
    if (m_ownerList) m_ownerList->SetSelItem(m_hWnd, FALSE);
    if (!m_tabManager || !m_contact || !m_record) return;

    const std::uint32_t recordLine = m_record->getLineId();
    // Zero means no line chosen. It stays so for a row that is not multiline, and the entry's
    // lineId is then left untouched.
    std::uint32_t chosenLine = 0;
    // Without the panel there is nobody to ask: the menu opens without a line.
    if (const auto panel = m_multiline ? m_tabManager->GetPanel() : nullptr) {
        std::int32_t dialResult = kDialResultUndecided;
        if (const auto line = TelephonyUtils::GetLineByID(g_serviceFactory, recordLine)) {
            chosenLine = line->getId();
        } else if (panel->IsLineUnavailable(recordLine)) {
            panel->ShowLineUnavailableConfirmWindow(dialResult, res::kStrUnknownLine,
                                                    TelephonyUtils::GetPrimaryLineID(g_serviceFactory));
            // The box is modal: the row may have gone while it was open.
            if (dialResult != kDialResultAccepted || m_destroyed) return;
            // No primary line to name: the client's default line takes the call.
            if (const auto primary = TelephonyUtils::GetPrimaryLine(g_serviceFactory)) chosenLine = primary->getId();
        } else {
            chosenLine = recordLine;
        }
    }

    auto context = std::make_shared<OrlimSelectionContextStruct>();
    OrlimSelectedItem entry;
    entry.contact = m_contact;
    if (chosenLine != 0) entry.lineId = static_cast<std::int32_t>(chosenLine);
    // Unlike in OnMouseMove, a withheld name does not keep the address out: the menu gets the URI
    // or, failing that, the number.
    FillAddress(entry, m_contact, m_record);
    context->selectedItems.push_back(std::move(entry));

    // The button's rectangle goes to the menu in screen coordinates, hence the conversion.
    RECTF rect = m_callButton.GetWindowRect();
    lumClientToScreen(m_callButton.m_hWnd, &rect);
    m_tabManager->ShowCallMenu(m_callMenuKind, context, rect);
}

// ---------------------------------------------------------------------------------------------
// Window end

void OrlimCallHistoryItem::OnDestroy() {
    // Set before anything is unbound, so that a contact change or pointer leave arriving during or
    // after the teardown returns at its m_destroyed check.
    m_destroyed = true;
    UnbindAvatar();
    CH_TRACE_DISPLAY(L"WINDOW_OFF", TraceIdentifier(), L"Call history item destroyed", "OrlimCallHistoryItem::OnDestroy");
}
