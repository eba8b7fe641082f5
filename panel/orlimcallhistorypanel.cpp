/*
 * Builds the Recents panel out of its child windows and keeps the call rows in step with the
 * history service. OnCreate wires the controls; CallHistoryFeatureSetStarted then registers the
 * panel as an observer, and changes arrive in OnCallEventsChanged, which removes rows first and
 * adds new ones through AddRow. m_rows runs parallel to the toolkit list, so a slot's position
 * serves as a list index, and the row counters have to move together with it. The panel must be
 * owned by a shared_ptr before its window is created, because callbacks and registrations are made
 * from shared_from_this and weak_from_this. DetachFromServices undoes the registrations and needs
 * that ownership too.
 */
#include "panel/orlimcallhistorypanel.h"

#include <algorithm>

#include "detailview/orlimcallhistorydetailview.h"
#include "dialpad/callhistorydialpad.h"
#include "host/iids.h"
#include "item/orlimcallhistoryitem.h"
#include "lum/lumapp.h"
#include "lum/lumwindow.h"
#include "lum/skincolorutils.h"
#include "orlimutils/configutils.h"
#include "orlimutils/stringutils.h"
#include "orlimutils/windowsmessagequeuehelper.h"
#include "panel/callhistoryfilterdlg.h"
#include "panel/scrollboxcontainer.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/basicbinding.h"
#include "pluginutils/commandmanager.h"
#include "pluginutils/telephonyutils.h"
#include "resources/ids.h"
#include "tab/orlimcallhistorytabmanager.h"
#include "varnel/config.h"

namespace {

// OnCreate registers the command and OnDestroy removes it by this same name, so getName has to
// keep returning it.
constexpr const char* kDialpadCommandName = "CallHistoryDialpadCommand";
constexpr COLORREF kSeparatorColor = 0xF7F5F5;
// Distance from the top of the client area: with client.top at 0 the line is drawn at y = 27.
constexpr float kSeparatorY = 27;
constexpr COLORREF kListBackground = 0xFFFFFF;
constexpr UINT kListStyleMultiSelect = 8;
// Theme colour indexes of a row's name: missed calls and the others.
constexpr int kMissedNameColor = 26;
constexpr int kNameColor = 13;

// Shows or hides the dial pad on the client's request (run by name).
class CallHistoryDialpadCommand : public Command {
public:
    explicit CallHistoryDialpadCommand(std::weak_ptr<OrlimCallHistoryPanel> panel) : m_panel(std::move(panel)) {}
    // A set resetFlag hides the dial pad; a clear flag or a missing context shows it. The flag is
    // read before the context is let go.
    void execute(std::shared_ptr<OrlimSelectionContextStruct> context) override {
        const bool reset = context && context->resetFlag;
        context.reset();
        auto panel = m_panel.lock();
        if (!panel) return;
        if (reset)
            panel->HideDialpad();
        else
            panel->ShowDialpad();
    }
    bool isEnabled() override { return true; }
    std::string getName() override { return kDialpadCommandName; }

private:
    // Weak: the command manager may outlive the panel's window by a moment.
    std::weak_ptr<OrlimCallHistoryPanel> m_panel;
};

// Text for the log line in OnConnectionStatusChanged; a status outside 0 to 5 gives an empty name.
const wchar_t* connectionStatusName(std::int32_t status) {
    switch (status) {
    case 0: return L"Idle";
    case 1: return L"Connecting";
    case 2: return L"Connected";
    case 3: return L"ConnectedInKELBMode";
    case 4: return L"Disconnected";
    case 5: return L"ConnectionTerminated";
    default: return L"";
    }
}

// A null list and null records inside a list count as no match, so callers can pass either side of
// a change unchecked.
bool hasEntryKind(const VarnelUnified::HistoryItems& records, std::int32_t kind) {
    if (!records) return false;
    return std::any_of(records->begin(), records->end(),
                       [kind](const auto& record) { return record && record->getEntryKind() == kind; });
}

}  // namespace

// QueryInterface hands over a reference that the destructor releases. Anything that needs
// weak_from_this waits for OnCreate, since no shared_ptr owns the panel during construction.
OrlimCallHistoryPanel::OrlimCallHistoryPanel(OrlimCallHistoryTabManager* owner)
    : m_owner(owner), m_telephonyService(GetTelephonyService()) {
    if (g_host) g_host->QueryInterface(IID_IOrlimHubTabHost, reinterpret_cast<void**>(&m_tabHost));
}

OrlimCallHistoryPanel::~OrlimCallHistoryPanel() {
    CH_TRACE_ENTRY("OrlimCallHistoryPanel::~OrlimCallHistoryPanel");
    m_connectionBinding.reset();
    m_kindFilterDlg.reset();
    m_lineFilterDlg.reset();
    // The scroll box window may still be alive here; it is detached before the object handling its
    // messages is released, or its next message would reach freed memory.
    if (m_scrollBox) m_scrollBox->UnsubclassWindow();
    m_scrollBox.reset();
    m_historyService.reset();
    m_contactService.reset();
    m_telephonyService.reset();
    if (m_tabHost) m_tabHost->Release();
}

// TRUE ends the handling with lResult as the answer; FALSE passes the message on to the toolkit,
// even where a case has already done work of its own.
BOOL OrlimCallHistoryPanel::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                                 DWORD) {
    switch (uMsg) {
    case WM_CREATE:
        lResult = OnCreate();
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;  // the toolkit goes on destroying
    // The message carries the device context to draw into in wParam.
    case WM_PRINTCLIENT:
        lResult = OnPaint(reinterpret_cast<HDC>(wParam));
        return TRUE;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), SIZE{LOWORD(static_cast<std::uintptr_t>(lParam)),
                                               HIWORD(static_cast<std::uintptr_t>(lParam))});
        lResult = 0;
        return FALSE;  // the toolkit's own size handling runs as well
    case WM_KEYDOWN:
        if (OnKeyDown(static_cast<UINT>(wParam))) {
            lResult = 0;
            return TRUE;
        }
        return FALSE;
    case LUM_WM_DPICHANGED:
        LoadPresencePictures();
        return FALSE;
    // Posted by OnCreate and OnSize. The list may have gained rows while the message was queued,
    // so the count is checked on arrival.
    case res::kMsgRefreshEmptyState:
        if (m_listCtrl.GetItemCount() == 0) UpdateEmptyStateText();
        lResult = 0;
        return TRUE;
    case WM_CONTEXTMENU:
        // The coordinates are read as signed values: they are negative on a monitor left of or
        // above the primary one, and both are -1 when the menu is asked for from the keyboard.
        lResult = OnHistoryContextMenu(reinterpret_cast<HWND>(wParam),
                                       POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return TRUE;
    // Answered with 0 here so that they go no further.
    case res::kMsgPanelSwallowedA:
    case res::kMsgPanelSwallowedB:
    case res::kMsgPanelSwallowedC:
        lResult = 0;
        return TRUE;
    // The low word holds the command or control id. Deleting reports its own result, the other
    // known ids answer 0, and an unknown id stays unhandled.
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case res::kCmdDelete:
            lResult = OnDeleteEvents();
            return TRUE;
        case res::kCmdPlaceCall: OnPlaceCall(); break;
        case res::kIdDialpadButton: OnDialPadClick(); break;
        case res::kIdKindFilterButton: OnKindFilterButtonClicked(); break;
        case res::kIdLineFilterButton: OnLineFilterButtonClicked(); break;
        default: return FALSE;
        }
        lResult = 0;
        return TRUE;
    default:
        return FALSE;
    }
}

// Order matters: the child windows are looked up before the objects that subclass them or take
// them as arguments, and the weak reference exists before the callbacks that capture it.
LRESULT OrlimCallHistoryPanel::OnCreate() {
    if (m_owner) m_presenceStyleFlag = m_owner->m_presenceStyleFlag;
    if (auto config = GetConfigService()) {
        // In this mode the dial pad button is hidden below, and AddRow suppresses presence on the
        // rows.
        m_productMode2 = ConfigUtils::ProductMode::Converter(config->getConfigValue("ProductMode")) == 2;
        if (auto photos = config->getConfigValue(CHSUtils::getShowPhotosKey())) {
            std::string value = photos->getValue();
            // Both "false" and the compact view turn photos off. Without a configured value
            // m_showPhotos keeps its initial setting.
            if (orlim::caseInsensitiveStringEquals(value, CHSUtils::getFalseValue()) ||
                orlim::caseInsensitiveStringEquals(value, CHSUtils::getPhotosCompactView()))
                m_showPhotos = false;
        }
    }
    OrlimCallHistoryItem::SetOutgoingCallPictureId(res::kPicCallOutgoing);

    std::weak_ptr<OrlimCallHistoryPanel> weak = weak_from_this();
    // The panel owns the scroll box, so a strong capture would form a cycle and neither would be
    // freed. Scrolling leads to UpdateVisiblePresence with the new position.
    m_scrollBox = std::make_shared<ScrollboxContainer>([weak](float position) {
        if (auto self = weak.lock()) self->UpdateVisiblePresence(position, false);
    });
    m_smallFont = FontUtils::createLOGFont(L"Segoe UI", 8, 96);
    m_largeFont = FontUtils::createLOGFont(L"Segoe UI", 10, 96);

    m_emptyStateView = GetDlgItem(res::kIdEmptyView);
    m_titleContainer = GetDlgItem(res::kIdEmptyTitleBox);
    m_listContainer = GetDlgItem(res::kIdListContainer);
    m_dialpadContainer = GetDlgItem(res::kIdDialpadContainer);
    m_filterBar = GetDlgItem(res::kObjFilterBar);
    m_dialpadButton = GetDlgItem(res::kIdDialpadButton);
    m_titleStatic = GetDlgItem(res::kIdEmptyTitle);
    m_subtitleStatic = GetDlgItem(res::kIdEmptySubtitle);
    // The list is set up only once subclassing has succeeded. The selection callback is stored
    // weakly, so the temporary strong pointer made here does not keep the panel alive.
    if (m_listContainer && m_listCtrl.SubclassWindow(m_listContainer)) {
        m_listCtrl.Initialize(res::kObjListTemplate, kListBackground, 0);
        m_listCtrl.SetListStyle(kListStyleMultiSelect);
        m_listCtrl.SetSelectionCallback(std::static_pointer_cast<SelectionCallback>(shared_from_this()));
    }

    m_kindFilterDlg = std::make_shared<CallHistoryFilterDlg>();
    m_lineFilterDlg = std::make_shared<CallHistoryLineFilterDlg>();
    // Rows made before the first multiline notification show line indicators as the client is now.
    m_multiline = TelephonyUtils::IsMultiline(m_telephonyService);
    // The line filter has a use only with several lines, so its button starts hidden for a
    // single-line client.
    if (!m_multiline)
        lumShowWindow(GetDlgItem(res::kObjLineFilterButton), FALSE);

    if (HWND scrollBox = GetDlgItem(res::kIdScrollBox)) m_scrollBox->SubclassWindow(scrollBox);
    LoadPresencePictures();
    m_presenceSubscriber = std::make_shared<RosterPresenceSubscriber>();
    // Starting value of the visible area; OnSize measures it again and moves its top to the lower
    // edge of the filter bar.
    lumGetWindowRect(GetDlgItem(res::kIdScrollBox), &m_scrollBoxRect);
    m_addressList = std::make_shared<std::vector<std::string>>();
    if (m_productMode2) m_dialpadButton.ShowWindow(FALSE);

    if (auto* commands = CommandManager::instance()) commands->addCommand(new CallHistoryDialpadCommand(weak));

    // The dial pad receives the windows found above, so it cannot be created before those lookups.
    m_dialpad = std::make_shared<CallHistoryDialpad>(m_filterBar, m_listContainer, m_emptyStateView, m_dialpadContainer);
    if (m_dialpadContainer) m_dialpad->SubclassWindow(m_dialpadContainer);

    // Without a telephony service there is no binding, and OnConnectionStatusChanged is not called
    // from here. The binding lives until the destructor resets it.
    if (m_telephonyService)
        m_connectionBinding = std::make_shared<BasicBinding>(
            m_telephonyService->getConnectionStatusNotifier(),
            [weak] {
                if (auto self = weak.lock()) self->OnConnectionStatusChanged();
            },
            g_host, true);
    // The empty state is laid out once the new window has had its first layout.
    PostMessage(res::kMsgRefreshEmptyState, 0, 0);
    return 0;
}

// Runs while the panel object is still alive; the services and the scroll box are let go later, in
// the destructor.
void OrlimCallHistoryPanel::OnDestroy() {
    // The detail view was created under a parent passed to CreateDetailView, so it is destroyed
    // explicitly here. The window check covers the case where that parent took it down first.
    if (m_detailView && m_detailView->IsWindow()) lumDestroyWindow(m_detailView->m_hWnd);
    DeleteAllRows();
    if (auto* commands = CommandManager::instance()) commands->removeCommandByName(kDialpadCommandName);
}

// Returns 1 when there is no device context to draw into, and 0 once the separator has been
// handled.
LRESULT OrlimCallHistoryPanel::OnPaint(HDC dc) {
    if (!dc) return 1;
    RECTF client = GetClientRect();
    if (CLumApp* app = lumGetApp20190619(m_hWnd))
        app->DrawLine(dc, client.left, client.top + kSeparatorY, client.right, client.top + kSeparatorY,
                      kSeparatorColor);
    return 0;
}

void OrlimCallHistoryPanel::OnSize(UINT, SIZE size) {
    CH_LOG(5, "OrlimCallHistoryPanel::OnSize", "Total panel width changed from ", m_panelWidth, " to ",
           static_cast<int>(size.cx));
    // A width of 0 keeps the last real one: after 320 and then 0, m_panelWidth is still 320.
    if (size.cx != 0) m_panelWidth = size.cx;
    if (m_hWnd) PostMessage(res::kMsgRefreshEmptyState, 0, 0);
    HWND scrollBox = GetDlgItem(res::kIdScrollBox);
    if (scrollBox) lumGetWindowRect(scrollBox, &m_scrollBoxRect);
    if (HWND filterBar = GetDlgItem(res::kObjFilterBar)) {
        RECTF bar{};
        lumGetWindowRect(filterBar, &bar);
        // Rows scrolled up behind the filter bar are not visible, so the area used for presence
        // begins at the bar's lower edge.
        m_scrollBoxRect.top = bar.bottom;
    }
    // Zero-initialised, so position is 0 if there is no scroll box to fill it in.
    LumScrollState state{};
    if (scrollBox) lumSendMessage(scrollBox, LUM_WM_GETSCROLLSTATE, 0, reinterpret_cast<LPARAM>(&state));
    // Skipped while another tab is shown; onTabSelected catches up with the current scroll
    // position.
    if (m_tabSelected) UpdateVisiblePresence(state.position, false);
}

BOOL OrlimCallHistoryPanel::OnKeyDown(UINT virtualKey) {
    if (virtualKey == VK_DELETE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(res::kCmdMenuDelete, 0), 0);
        return TRUE;
    }
    // Letter keys arrive as their upper-case code whatever the Shift state, and the high bit of
    // GetKeyState says that Ctrl is down.
    if (virtualKey == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
        m_listCtrl.SelectAllItems();
        return TRUE;
    }
    return FALSE;
}


// The handle is checked before the list is asked for its data, so a null or already destroyed item
// window gives null.
OrlimCallHistoryItem* OrlimCallHistoryPanel::rowOf(HWND itemWindow) const {
    if (!itemWindow || !lumIsWindow(itemWindow)) return nullptr;
    // Every item of the panel's list is a row of ours.
    return static_cast<OrlimCallHistoryItem*>(m_listCtrl.GetItemData(itemWindow));
}

bool OrlimCallHistoryPanel::isListedRow(const OrlimCallHistoryItem* row) const {
    // A row holds its slot exactly while its record's id leads to its window.
    if (!row->GetRecord()) return false;
    const RowList::Slot* slot = m_rows.find(row->GetRecord()->getId());
    // After a replacement under the same id the slot belongs to the newer row, so an older row
    // fails the window comparison. The caller must pass a non-null row.
    return slot && slot->row && slot->window == row->m_hWnd && lumIsWindow(row->m_hWnd);
}

// Both selections refer to rows by pointer, so a row has to leave them before it is destroyed.
void OrlimCallHistoryPanel::forgetSelected(OrlimCallHistoryItem* row) {
    std::erase(m_currentSelection, row);
    std::erase(m_previousSelection, row);
}

// Applies one change of the history. Removals come first so that a replacement can reuse the freed
// position; filters, presence and focus follow once the whole batch is in.
void OrlimCallHistoryPanel::OnCallEventsChanged(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed) {
    constexpr const char* kFunction = "OrlimCallHistoryPanel::OnCallEventsChanged";
    CH_LOG(5, kFunction, "Entering OnCallEventsChanged");
    // A single chat record on either side drops the entire change, including calls that came with
    // it.
    if (hasEntryKind(added, VarnelUnified::kEntryKindChat) || hasEntryKind(removed, VarnelUnified::kEntryKindChat)) {
        CH_LOG(4, kFunction, "Recent chat Communication History event received, not Call History item.");
        return;
    }

    int removedPosition = -1;
    if (removed && removed->size() > 1)
        DeleteRowsById(removed);  // the position only matters for a single replacement
    else if (removed)
        for (const auto& record : *removed) {
            // Stays -1 if the record had no row here; the added record is then treated as new
            // instead of as a replacement.
            if (record) removedPosition = DeleteRowById(record, FALSE);
        }

    // The detail view shows one call, so it is blanked unless exactly one row is still selected
    // after the removals.
    if (m_detailView && m_currentSelection.size() != 1) m_detailView->ShowBlankView();

    // One record out and one in means the same place in the list: if the removed row was at 4, the
    // added one goes in at 4.
    const bool singleReplacement = added && removed && added->size() == 1 && removed->size() == 1 && removedPosition >= 0;
    // Taken after the removals. Replacing the only row makes this true, but singleReplacement is
    // tested first below and still gives position 0.
    const bool wasEmpty = m_listCtrl.GetItemCount() == 0;
    auto withoutContact = std::make_shared<std::vector<std::int32_t>>();
    int count = 0;
    // The rows of this change take their time texts in the era of now, asked once for them all: a
    // later refresh in the same era leaves the texts as they are.
    if (added && !added->empty()) m_addEra = OrlimCallHistoryItem::CurrentTimeTextEra();
    if (added)
        for (auto it = added->rbegin(); it != added->rend(); ++it) {
            const auto& record = *it;
            if (!record) continue;
            auto contacts = record->getContacts();
            if (!contacts) {
                // Collected here and deleted from the history service after the loop, in one call.
                withoutContact->push_back(record->getId());
                continue;
            }
            if (contacts->empty()) {
                if (!m_contactService) {
                    withoutContact->push_back(record->getId());
                    continue;
                }
                // A record with an empty contact list gets a blank contact to show. That needs the
                // contact service; without it the record joins those to be deleted.
                contacts->push_back(m_contactService->createContact("", "", ""));
            }
            const std::int32_t kind = record->getEntryKind();
            // Records of other kinds that passed the contact checks get no row and stay in the
            // history.
            if (kind != VarnelUnified::kEntryKindCall && kind != VarnelUnified::kEntryKindConferenceCall) continue;
            const int position = singleReplacement ? removedPosition : (wasEmpty ? -1 : 0);
            AddRow(record, position, FALSE);
            ++count;
        }
    // Ends the shared era. A later AddRow outside a batch sees format 0 and lets the row find its
    // own time text.
    m_addEra = {};
    CH_LOG(5, kFunction, "Adding item count:", count);
    m_listCtrl.MoveList(0, 0);
    if (!withoutContact->empty()) {
        if (m_historyService) m_historyService->deleteEvents(withoutContact);
        CH_LOG(5, kFunction, "Empty item count:", static_cast<int>(withoutContact->size()));
    }
    if (m_tabSelected) {
        LumScrollState state{};
        if (HWND scrollBox = GetDlgItem(res::kIdScrollBox))
            lumSendMessage(scrollBox, LUM_WM_GETSCROLLSTATE, 0, reinterpret_cast<LPARAM>(&state));
        UpdateVisiblePresence(state.position, true);
    }
    UpdatePanelTimer();
    // AddRow leaves new rows shown and counted as unfiltered, so the filters are applied once
    // after the batch.
    ApplyFilters(false);
    // Focus moves only if the hub is the foreground window and this tab is selected; a change
    // arriving in the background must not take the keyboard from another window.
    if (removed && !removed->empty() && g_hubWindow && GetForegroundWindow() == g_hubWindow && m_tabSelected)
        SetFocusTo(wasEmpty ? m_emptyStateView : m_hWnd);
}

// Makes a row for the record and enters it in m_rows. Returns null if there is no record, the list
// item could not be made, or the row refused the record.
OrlimCallHistoryItem* OrlimCallHistoryPanel::AddRow(const std::shared_ptr<VarnelUnified::CommunicationHistoryItem>& record,
                                                    int index, BOOL flag) {
    if (!record) return nullptr;
    const int position = DeleteRowById(record, flag);
    // A row already listed under this id is replaced in place: with index 0 asked for and the old
    // row at 3, the new one goes to 3.
    if (position != -1) index = position;
    OrlimCallHistoryItem* row = AddItem(record, index, flag);
    if (!row || !row->IsWindow()) return nullptr;
    if (!row->HasRecord()) {
        // The row refused the record (no contact to show); it must not stay as an empty line.
        m_listCtrl.DeleteItem(row->m_hWnd, flag);
        return nullptr;
    }
    // The list inserts at `index`, or at the end for -1 or an index past it.
    const std::size_t at = index < 0 ? RowList::npos : static_cast<std::size_t>(index);
    // The slot gets its own copies of the call type, line and hidden mark as they are at
    // insertion.
    RowList::Slot slot;
    slot.window = row->m_hWnd;
    slot.row = row;
    slot.id = record->getId();
    slot.start = row->GetStartTime();
    if (const auto& own = row->GetRecord()) {
        slot.hasRecord = true;
        slot.callType = own->getCallType();
        slot.lineId = own->getLineId();
        slot.hidden = own->isHidden();
    }
    slot.shown = true;  // below
    slot.unfiltered = true;
    // Must use the same position as the list insertion above, because DeleteRowById returns slot
    // positions that are then used as list indexes.
    m_rows.insert(at, slot);
    ++m_unfilteredRows;
    // Removal subtracts by the same test. If a row becomes seen in between, the counter has to be
    // lowered at that moment, or removal will leave it too high.
    if (isUnseen(row)) ++m_unseenRows;
    row->ShowWindow(TRUE);
    row->SetMultiline(m_multiline);
    row->SetTabManager(m_owner);
    row->SetSuppressPresence(m_productMode2);
    if (!m_showPhotos) row->ShowAvatar(false);
    row->RefreshVisualState();
    row->UpdateSecondLine(FormatDuration(record->getDuration()));
    // A non-zero format means a batch from OnCallEventsChanged is running and all its rows share
    // one era.
    if (m_addEra.format != 0)
        row->UpdateTimeText(m_addEra);
    else
        row->UpdateTimeText();
    row->UpdateLineIcon();
    return row;
}

// Returns the position the row held, which AddRow reuses as an insertion index, or -1 when no live
// row was deleted for the record.
int OrlimCallHistoryPanel::DeleteRowById(const std::shared_ptr<VarnelUnified::CommunicationHistoryItem>& record,
                                         BOOL flag) {
    if (!record) return -1;
    const std::int32_t id = record->getId();
    RowList::Slot slot;
    std::size_t position = 0;
    if (!m_rows.take(id, slot, &position)) return -1;
    OrlimCallHistoryItem* row = slot.row;
    if (!row || !lumIsWindow(slot.window)) {
        // The row object went with its window: only the slot's own mark is left to account for.
        if (slot.unfiltered) --m_unfilteredRows;
        return -1;
    }
    // The accounts are settled before the list item is deleted, since isUnseen reads the row and
    // the row may be gone afterwards.
    RowLeavesFilters(slot);
    if (isUnseen(row)) --m_unseenRows;
    if (!row->GetRecord() || row->GetRecord()->getId() != id) return -1;
    // Forget the row before the list gives up its last reference to it.
    forgetSelected(row);
    m_listCtrl.DeleteItem(slot.window, flag);
    return static_cast<int>(position);
}

// The bulk counterpart of DeleteRowById: it reports no positions, and the same accounting has to
// be kept in both.
void OrlimCallHistoryPanel::DeleteRowsById(const VarnelUnified::HistoryItems& removed) {
    // The rows go in the change's order, each deletion of a selected row notifying the selection
    // while the later ones are still rows. A row's slot leaves the list before its list item goes:
    // the toolkit lets the row go before the window is gone.
    for (const auto& record : *removed) {
        if (!record) continue;
        const std::int32_t id = record->getId();
        RowList::Slot slot;
        // take removes the slot, so a second record with the same id in one change finds nothing
        // and is skipped.
        if (!m_rows.take(id, slot)) continue;
        OrlimCallHistoryItem* row = slot.row;
        if (!row || !lumIsWindow(slot.window)) {
            if (slot.unfiltered) --m_unfilteredRows;
            continue;
        }
        RowLeavesFilters(slot);
        if (isUnseen(row)) --m_unseenRows;
        if (!row->GetRecord() || row->GetRecord()->getId() != id) continue;
        forgetSelected(row);
        m_listCtrl.DeleteItem(slot.window, FALSE);
    }
}

// Either mark is enough to make a row seen: the record being read or the row having been viewed. A
// row without a record does not count as unseen.
bool OrlimCallHistoryPanel::isUnseen(const OrlimCallHistoryItem* row) {
    return row->GetRecord() && !row->GetRecord()->isRead() && !row->IsViewed();
}

// Gives h:mm:ss with fractions of a second cut off: 3725000000 microseconds are 3725 seconds, so 1
// hour, 2 minutes and 5 seconds, "1:02:05".
std::wstring OrlimCallHistoryPanel::FormatDuration(std::int64_t microseconds) {
    // Negative durations come from bad clocks; show them as nothing elapsed rather than "-0:-1:-5".
    if (microseconds < 0) microseconds = 0;
    const std::int64_t seconds = microseconds / 1000000;
    const std::int64_t hours = seconds / 3600;
    // Caps the hours at two digits, so the text has at most eight characters and fits the buffer
    // below.
    if (hours >= 100) return L"99:99:99";
    const std::int64_t minutes = (seconds % 3600) / 60;
    const std::int64_t rest = seconds % 60;
    wchar_t text[16];
    std::size_t n = 0;
    // The tens digit is written only when needed: 9 hours start with "9", 12 hours with "12".
    if (hours >= 10) text[n++] = static_cast<wchar_t>(L'0' + hours / 10);
    text[n++] = static_cast<wchar_t>(L'0' + hours % 10);
    for (const std::int64_t part : {minutes, rest}) {
        text[n++] = L':';
        text[n++] = static_cast<wchar_t>(L'0' + part / 10);
        text[n++] = static_cast<wchar_t>(L'0' + part % 10);
    }
    return std::wstring(text, n);
}

// Starts the flow of changes. Without a telephony service only the history is observed;
// DetachFromServices undoes both registrations.
void OrlimCallHistoryPanel::CallHistoryFeatureSetStarted() {
    CH_LOG(5, "OrlimCallHistoryPanel::CallHistoryFeatureSetStarted", "Call HistoryFeatureSet Started");
    m_historyService = GetCommunicationHistoryService();
    if (m_historyService) m_historyService->registerObserver(shared_from_this());
    if (m_telephonyService)
        if (auto notifier = m_telephonyService->getConversationsNotifier()) {
            std::weak_ptr<OrlimCallHistoryPanel> weak = weak_from_this();
            m_conversationsConnection = notifier->connect(
                [weak](bool flag, VarnelUnified::Conversations current, VarnelUnified::Conversations gone) {
                    auto self = weak.lock();
                    if (!self) return;
                    self->OnConversationsChanged(flag, std::move(current), std::move(gone));
                    // The last reference must not go on this thread: the panel is a window.
                    WindowsMessageQueueHelper::dispatchForExecutionTr1([last = std::move(self)] {});
                });
        }
}

void OrlimCallHistoryPanel::CallHistoryFeatureSetStopped() {
    CH_LOG(5, "OrlimCallHistoryPanel::CallHistoryFeatureSetStopped", "Call HistoryFeatureSet Stopped.");
    DetachFromServices();
}

// Must be called while a shared_ptr still owns the panel: in the destructor shared_from_this would
// throw.
void OrlimCallHistoryPanel::DetachFromServices() {
    if (m_historyService) m_historyService->unregisterObserver(shared_from_this());
    UnsubscribeAllPresence();
    // The connection is held weakly, so one that has already gone needs no disconnecting.
    if (auto connection = m_conversationsConnection.lock())
        if (connection->isConnected()) connection->disconnect();
}

void OrlimCallHistoryPanel::OnConnectionStatusChanged() {
    if (!m_telephonyService) return;
    const std::int32_t status = m_telephonyService->getConnectionStatus();
    CH_LOG(5, "OrlimCallHistoryPanel::OnConnectionStatusChanged", "OnConnectionStatusChanged - received event [",
           connectionStatusName(status), "]");
    const bool connected = status == static_cast<std::int32_t>(VarnelUnified::ConnectionStatus::Connected);
    if (m_dialpad) m_dialpad->SetConnectionStatus(status);
    m_dialpadButton.EnableWindow(connected ? TRUE : FALSE);
    // The call button is touched only while the dial pad is open.
    if (!m_dialpadOpened || !m_dialpad || !m_dialpad->GetCallButton()) return;
    if (!connected)
        lumEnableWindow(m_dialpad->GetCallButton(), FALSE);
    else if (m_dialpad->HasNumber())
        lumEnableWindow(m_dialpad->GetCallButton(), TRUE);
}

// ForEachRow offers no early exit here, so once a hovered row is found the remaining calls return
// at once. The result is null if no row is hovered.
OrlimCallHistoryItem* OrlimCallHistoryPanel::GetHoveredRow() {
    OrlimCallHistoryItem* hovered = nullptr;
    ForEachRow([&](OrlimCallHistoryItem* row) {
        if (hovered) return;
        row->SetTabManager(m_owner);
        if (row->IsHovered()) hovered = row;
    });
    return hovered;
}

void OrlimCallHistoryPanel::SetRowsMultiline(bool on) {
    ForEachRow([on](OrlimCallHistoryItem* row) { row->SetMultiline(on); });
    ++m_refreshStamp;
}

void OrlimCallHistoryPanel::ForgetRowRefresh(const OrlimCallHistoryItem* row) {
    if (!row || !row->GetRecord()) return;
    // The slot is changed only if it still belongs to this row; after a replacement under the same
    // id it carries the newer row's mark.
    if (RowList::Slot* slot = m_rows.find(row->GetRecord()->getId()); slot && slot->row == row) slot->refreshed = 0;
}

// A null window, or one without an app object, leaves the focus where it is.
void OrlimCallHistoryPanel::SetFocusTo(HWND window) {
    if (!window) return;
    if (CLumApp* app = lumGetApp20190619(window)) app->SetFocus(window);
}

// Presence updates are skipped while the tab is deselected, so the rows at the current scroll
// position are brought up to date here.
void OrlimCallHistoryPanel::onTabSelected() {
    CH_LOG(5, "OrlimCallHistoryPanel::onTabSelected", "Call Hisotry tab selected!");
    m_tabSelected = true;
    LumScrollState state{};
    if (HWND scrollBox = GetDlgItem(res::kIdScrollBox))
        lumSendMessage(scrollBox, LUM_WM_GETSCROLLSTATE, 0, reinterpret_cast<LPARAM>(&state));
    UpdateVisiblePresence(state.position, false);
}

// The flag is cleared first, so later size and history changes no longer update presence for rows
// out of view. Leaving the tab also marks the calls as read.
void OrlimCallHistoryPanel::onTabDeselected() {
    CH_LOG(5, "OrlimCallHistoryPanel::onTabDeselected", "Call Hisotry tab deselected!");
    m_tabSelected = false;
    MarkAllRead();
    UnsubscribeAllPresence();
}

// Colours set on the name controls and pictures already loaded do not follow a new skin by
// themselves, so both are set again.
void OrlimCallHistoryPanel::RefreshSkin() {
    ForEachRow([](OrlimCallHistoryItem* row) {
        const bool missed = row->GetRecord() && row->GetRecord()->getCallType() ==
                                                    static_cast<std::int32_t>(VarnelUnified::CommunicationHistoryCallType::Missed);
        lumSendMessage(lumGetDlgItem(row->m_hWnd, res::kIdRowName), LUM_WM_SETTEXTCOLOR,
                       SkinColorUtils::GetThemeSkinColor(missed ? kMissedNameColor : kNameColor), 0);
    });
    // Re-shown for the new skin's colours; a multiple selection stays blank.
    if (m_detailView && m_currentSelection.size() == 1) {
        SelectionContext context = GetDetailContext();
        // With nothing in selectedItems the context's default item stands in. The view is
        // refreshed only if the item chosen has a contact.
        const OrlimSelectedItem* first = context ? (context->selectedItems.empty() ? &context->defaultItem
                                                                                   : &context->selectedItems.front())
                                                 : nullptr;
        if (first && first->contact) m_detailView->ShowRecord(context);
    }
    if (auto config = GetConfigService())
        if (auto value = config->getConfigValue(CHSUtils::getAccessiblePresenceKey()))
            if (orlim::caseInsensitiveStringEquals(value->getValue(), CHSUtils::getEnableAccessiblePresenceValue()))
                if (CLumApp* app = CLumApp::GetCurrentSession())
                    app->LoadResource(g_resourceInstance, nullptr, L"SKIN_ACCESSIBILITY_ENABLED");
    LoadPresencePictures();
}

// The selections, slots and counters are emptied before the list items go, so a selection notice
// raised during the deletion finds no pointers to rows being destroyed.
void OrlimCallHistoryPanel::DeleteAllRows() {
    m_currentSelection.clear();
    m_previousSelection.clear();
    m_rows.clear();
    m_unseenRows = 0;
    m_filterPassDone = false;
    m_passingRows = 0;
    m_unfilteredRows = 0;
    m_listCtrl.DeleteAllItems();
}

// While this is null, OnCallEventsChanged has no way to make a blank contact for a record with an
// empty contact list.
void OrlimCallHistoryPanel::SetContactService(std::shared_ptr<VarnelUnified::ContactService> contacts) {
    m_contactService = std::move(contacts);
}

// Does nothing if a view exists already or there is no parent to put it in.
void OrlimCallHistoryPanel::CreateDetailView(HWND detailParent) {
    if (m_detailView || !detailParent) return;
    auto view = std::make_unique<OrlimCallHistoryDetailView>(g_host);
    view->SetTabManager(m_owner);
    if (!view->Create(detailParent)) return;
    // Stored only after its window was created, so a failed attempt leaves m_detailView null and a
    // later call can try again.
    m_detailView = std::move(view);
}

