// The panel's kind and line filters, the empty-state view, the missed-call badge, the selection and
// its contexts, and the multiline notifications.
#include <algorithm>

#include "detailview/orlimcallhistorydetailview.h"
#include "item/orlimcallhistoryitem.h"
#include "lum/lumapp.h"
#include "lum/lumtext.h"
#include "lum/lumuser32.h"
#include "lum/lumwindow.h"
#include "orlimutils/stringutils.h"
#include "panel/callhistoryfilterdlg.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/commandmanager.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "pluginutils/telephonyutils.h"
#include "resources/ids.h"
#include "tab/orlimcallhistorytabmanager.h"
#include "varnel/telephony.h"

namespace {

// Decides which rows of the call list are seen and passes the selection and the missed-call count
// on to the rest of the client. A filter button opens a drop-down, whose choice arrives in
// SetKindFilter or SetLineFilter; these store it and run ApplyFilters, which tests the rows' slots
// with MatchesFilters and switches between the list and the empty-state view. The slots' marks and
// the counts in m_passingRows and m_unfilteredRows let a later pass look at new rows alone, so
// code that adds or removes rows must keep them in step. The multiline notifications also end in
// ApplyFilters, after the line filter was reset where needed.
constexpr float kLineItemHeight = 30;
constexpr int kLayoutLineSlots = 8;
constexpr float kArrowGap = 4.0f;
constexpr float kArrowHalfWidth = 5.0f;
constexpr LONG kTaskbarCounterKind = 90;

// Record call type shown by each kind filter (index = kind); 0 shows every type.
constexpr std::int32_t kKindCallType[] = {0, 2, 3, 1};
// Shares its index with kKindCallType, so the two tables must keep the same order: kind 3 has the
// text for missed calls and selects records of call type 1.
constexpr UINT kKindButtonText[] = {res::kStrAll, res::kStrOutgoing, res::kStrIncoming, res::kStrMissed};

}  // namespace

// Null tells the caller to stop: either the button or the app is missing, or this click has just
// closed the open drop-down and there is no new window to fill or place.
HWND OrlimCallHistoryPanel::ToggleDropDown(HWND button, UINT layoutObject) {
    CLumApp* app = lumGetApp20190619(m_hWnd);
    if (!button || !app) return nullptr;
    // A click on the button of the open drop-down closes it.
    if (lumGetMenuPop(button)) {
        app->ClosePopup(app->GetFocus() == button);
        return nullptr;
    }
    return app->CreateFromObject(g_moduleInstance, layoutObject, lumGetHWND(button));
}

void OrlimCallHistoryPanel::OnKindFilterButtonClicked() {
    constexpr const char* kFunction = "OrlimCallHistoryPanel::OnKindFilterButtonClicked";
    CH_TRACE_ACTION(m_hWnd, L"COMMAND", res::kIdKindFilterButton, L"Call history type filter clicked", kFunction);
    HWND button = GetDlgItem(res::kObjKindFilterButton);
    if (!m_kindFilterDlg) return;
    HWND dropDown = ToggleDropDown(button, res::kLayoutKindDropDown);
    if (!dropDown) return;
    // The dialog object is kept between openings while the window is created anew, so it has to be
    // attached again each time, before the menu pops up.
    m_kindFilterDlg->SetWindow(dropDown);
    m_kindFilterDlg->HookWindow(dropDown);
    PlaceDropDown(dropDown, button, 0);
    lumDoMenuPop(dropDown, button);
    m_kindFilterDlg->SetPanel(this);
    SetFocusTo(lumGetDlgItem(dropDown, res::kObjKindItemAll));
}

void OrlimCallHistoryPanel::OnLineFilterButtonClicked() {
    constexpr const char* kFunction = "OrlimCallHistoryPanel::OnLineFilterButtonClicked";
    CH_TRACE_ACTION(m_hWnd, L"COMMAND", res::kIdLineFilterButton, L"Call history line filter clicked", kFunction);
    const auto lines = TelephonyUtils::GetLines(g_serviceFactory);
    // Without lines there is nothing to choose from, so the click opens no drop-down.
    if (lines.empty() || !m_lineFilterDlg) return;
    HWND button = GetDlgItem(res::kObjLineFilterButton);
    HWND dropDown = ToggleDropDown(button, res::kLayoutLineDropDown);
    if (!dropDown) return;
    m_lineFilterDlg->SetWindow(dropDown);
    m_lineFilterDlg->HookWindow(dropDown);
    m_lineFilterDlg->FillLineList();
    const int n = static_cast<int>(lines.size());
    // The layout's height is corrected by 30 for each line more or less than eight: three lines
    // give 30 * (3 - 8) = -150, ten lines give +60.
    PlaceDropDown(dropDown, button, kLineItemHeight * static_cast<float>(n - kLayoutLineSlots));
    lumDoMenuPop(dropDown, button);
    m_lineFilterDlg->SetPanel(this);
    m_lineFilterDlg->SetLineFilterButton(button);
    SetFocusTo(lumGetDlgItem(dropDown, res::kObjLineItemAll));
}

// Centres the drop-down below the arrow that follows the button's text. With the button's left
// edge at 100, a text width of 60 and a text offset of 8, the anchor is 172 and the arrow's middle
// 177; a drop-down 200 wide then runs from 77 to 277. The rectangle is worked out in the panel's
// coordinates and converted to the screen's at the end.
void OrlimCallHistoryPanel::PlaceDropDown(HWND dropDown, HWND button, float heightChange) {
    RECTF buttonRect{};
    lumGetWindowRect(button, &buttonRect);
    const GxText text = gxTextCreate(lumGetFont(button), lumGetWindowText(button), DT_SINGLELINE);
    const float anchor = buttonRect.left + text.GetWidth() + lumButtonGetTextOffset(button) + kArrowGap;

    HWND native = lumGetHWND(dropDown);
    RECT own{};
    ::GetClientRect(native, &own);
    const float width = static_cast<float>(own.right - own.left);
    // A large negative change could make the height negative, so it stops at 0.
    const float height = std::max(0.0f, static_cast<float>(own.bottom - own.top) + heightChange);
    RECTF placed{anchor + kArrowHalfWidth - width / 2, buttonRect.bottom, 0, 0};
    placed.right = placed.left + width;
    placed.bottom = placed.top + height;
    lumClientToScreen(m_hWnd, &placed);
    // The conversion may return the edges in reverse order; without the swap MoveWindow would get
    // a negative width or height.
    if (placed.left > placed.right) std::swap(placed.left, placed.right);
    if (placed.top > placed.bottom) std::swap(placed.top, placed.bottom);
    ::MoveWindow(native, static_cast<int>(placed.left), static_cast<int>(placed.top),
                 static_cast<int>(placed.right - placed.left), static_cast<int>(placed.bottom - placed.top), TRUE);
}

void OrlimCallHistoryPanel::SetKindFilter(std::int32_t kind) {
    CH_TRACE_ACTION(m_hWnd, L"MESSAGE", res::kTraceKindFilterSelected, L"Call history type filter selected",
                    "OrlimCallHistoryPanel::SetKindFilter");
    // Choosing the filter that is already set must not start a full refresh of the list.
    if (kind == m_kindFilter) return;
    const UINT textId = (kind >= 1 && kind <= 3) ? kKindButtonText[kind] : res::kStrAll;
    // Has to be stored before ApplyFilters runs, which reads the member and compares it with the
    // filter of the last pass.
    m_kindFilter = kind;
    lumSetWindowText(GetDlgItem(res::kObjKindFilterButton),
                     LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, textId));
    ApplyFilters(true);
}

void OrlimCallHistoryPanel::SetLineFilterButtonText(std::int32_t line) {
    HWND button = GetDlgItem(res::kObjLineFilterButton);
    if (line == 0)
        lumSetWindowText(button, LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrAllLines));
    else
        lumSetWindowText(button, LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrLineShort,
                                                                            static_cast<int>(line)));
}

void OrlimCallHistoryPanel::SetLineFilter(std::int32_t line) {
    CH_TRACE_ACTION(m_hWnd, L"MESSAGE", res::kTraceLineFilterSelected, L"Call history line filter selected",
                    "OrlimCallHistoryPanel::SetLineFilter");
    if (line == m_lineFilter) return;
    SetLineFilterButtonText(line);
    // The tag on the button remembers the chosen line, so that SyncLineFilter can restore it when
    // asked to keep it.
    lumSetTag(GetDlgItem(res::kObjLineFilterButton), line);
    m_lineFilter = line;
    ApplyFilters(true);
}

// Sets the filter and the button's text without touching the rows, so a caller that wants the list
// to follow must run ApplyFilters afterwards. With no lines the filter becomes 0, all lines, even
// if keep is set. The button's tag is left as it is.
void OrlimCallHistoryPanel::SyncLineFilter(bool keep) {
    const auto lines = TelephonyUtils::GetLines(g_serviceFactory);
    if (lines.empty())
        m_lineFilter = 0;
    else
        m_lineFilter = keep ? static_cast<std::int32_t>(lumGetTag(GetDlgItem(res::kObjLineFilterButton))) : 0;
    SetLineFilterButtonText(m_lineFilter);
}

// Brings the list view back in place of the dial pad and runs the filters over the rows. Without
// refresh, and with the same filters as last time, it looks just at the rows marked as unfiltered;
// otherwise it visits the whole list. A row that fails is hidden in either case, but a hidden row
// that passes is shown, and its texts renewed, only with refresh set.
void OrlimCallHistoryPanel::ApplyFilters(bool refresh) {
    // Done before the early returns below, so the badge is brought up to date even when the list
    // is empty or no row needs filtering.
    SetMissedCallBadgeCount();
    if (m_hWnd) PostMessage(res::kMsgRefreshEmptyState, 0, 0);
    lumShowWindow(m_listContainer, TRUE);
    lumShowWindow(m_filterBar, TRUE);
    lumShowWindow(m_dialpadContainer, FALSE);
    // The client is told to reset its dial pad too, through a named command; without a command
    // manager this step is left out.
    auto context = std::make_shared<OrlimSelectionContextStruct>(false);
    context->contextProperties[L"needResetDialpad"] = L"true";
    if (auto* commands = CommandManager::instance()) commands->runCommandByName("HubWindowShowDialpad", context);

    if (m_listCtrl.GetItemCount() == 0) {
        UpdateEmptyStateText();
        lumShowWindow(m_emptyStateView, TRUE);
        return;
    }
    lumShowWindow(m_emptyStateView, FALSE);
    if (!refresh && m_filterPassDone && m_passKindFilter == m_kindFilter && m_passLineFilter == m_lineFilter) {
        // The filters did not change: only the rows added since the last pass can be new to them.
        // They are looked at in list order, as the full pass would, and the walk ends at the last.
        std::size_t left = m_unfilteredRows;
        // With no marked row the walk would find nothing to stop at and visit the whole list for
        // no result.
        if (left > 0)
            m_rows.forEachWhile([&](RowList::Slot& slot) {
                if (!slot.unfiltered) return true;
                // Cleared before the window is checked, so a row whose window is gone also counts
                // as looked at, but not as passing.
                slot.unfiltered = false;
                if (slot.row && lumIsWindow(slot.window)) {
                    if (MatchesFilters(slot)) {
                        ++m_passingRows;
                    } else if (slot.shown) {
                        lumShowWindow(slot.window, FALSE);
                        slot.shown = false;
                    }
                }
                // Ends the walk when the last marked row is done: with two marked rows at
                // positions 0 and 3, position 4 and those after it are not visited.
                return --left > 0;
            });
        m_unfilteredRows = 0;
        lumShowWindow(m_emptyStateView, m_passingRows > 0 ? FALSE : TRUE);
        return;
    }
    std::size_t passing = 0;
    // Taken once for the whole pass, so that the rows' time texts agree with each other even if
    // midnight falls during the walk.
    const auto timeTexts = refresh ? OrlimCallHistoryItem::CurrentTimeTextEra() : OrlimCallHistoryItem::TimeTextEra{};
    bool newEra = false;
    // A new day or time format makes the text of every row out of date. Raising the stamp, say
    // from 7 to 8, makes each slot that still holds 7 due for a refresh without visiting it here.
    if (refresh && (timeTexts.format != m_refreshEra.format || timeTexts.dayStart != m_refreshEra.dayStart)) {
        m_refreshEra = timeTexts;
        if (++m_refreshStamp == 0) ++m_refreshStamp;  // 0 stays "never refreshed"
        newEra = true;
    }
    // Showing or hiding a row that already is so changes nothing: such rows are not asked to. The
    // others are shown and hidden through the slot's window; the toolkit tells the row object, whose
    // memory is asked for a few rows ahead so that a long list does not wait for each in turn. Only
    // new filters or a new era change many rows: a pass under the same ones (a resume, a tick on
    // the same day) looks at nothing ahead.
    const bool manyChange =
        !m_filterPassDone || m_passKindFilter != m_kindFilter || m_passLineFilter != m_lineFilter || newEra;
    const std::size_t lookAhead = manyChange ? 8 : 0;
    m_rows.forEachLookingAhead(lookAhead, [&](RowList::Slot& slot) {
        // A full pass looks at new rows as well, so their marks go here and the pending count is
        // set to 0 at the end. A mark left behind would let a later pass count the row twice.
        slot.unfiltered = false;
        OrlimCallHistoryItem* row = slot.row;
        if (!row || !lumIsWindow(slot.window)) return;
        if (!MatchesFilters(slot)) {
            if (slot.shown) {
                lumShowWindow(slot.window, FALSE);
                slot.shown = false;
            }
            return;
        }
        ++passing;
        if (refresh) {
            // Filtered-out rows return before this point and keep their old stamp, so they are
            // brought up to date when a later refresh lets them through.
            if (slot.refreshed != m_refreshStamp) {
                row->UpdateTimeText(timeTexts);
                row->UpdateLineIcon();
                row->UpdateLineIconVisibility();
                if (!row->HasAvatarImage()) row->LoadAvatar();
                slot.refreshed = m_refreshStamp;
            }
            // Shown after the update above, so a row that comes into view already has its new time
            // text and icon.
            if (!slot.shown) {
                lumShowWindow(slot.window, TRUE);
                slot.shown = true;
            }
        }
    }, [&](const RowList::Slot& ahead) -> RowList::Wanted {
        if (!ahead.row) return {};
        const bool passes = MatchesFilters(ahead);
        // Follows the conditions of the visit above: a passing row is touched when a refresh must
        // show or update it, a failing one when it is still shown. A change to either place
        // belongs in both.
        if (!(passes ? refresh && (!ahead.shown || ahead.refreshed != m_refreshStamp) : ahead.shown)) return {};
        // The toolkit's message reaches the row through its wrapper (every row is one), whose count
        // sits at the end of the object.
        const auto* start = reinterpret_cast<const char*>(ahead.row);
        // The second address is that of the object's last byte: start + 199 for an object of 200
        // bytes.
        return {start, start + sizeof(OrlimCallHistoryRow) - 1};
    });
    // These values are the base for the short pass above and for RowLeavesFilters, and they hold
    // only for the filters stored with them.
    m_filterPassDone = true;
    m_passKindFilter = m_kindFilter;
    m_passLineFilter = m_lineFilter;
    m_passingRows = passing;
    m_unfilteredRows = 0;
    lumShowWindow(m_emptyStateView, passing > 0 ? FALSE : TRUE);
}

bool OrlimCallHistoryPanel::MatchesFilters(const RowList::Slot& slot) const {
    const std::int32_t kindType =
        (m_kindFilter >= 0 && m_kindFilter < static_cast<std::int32_t>(std::size(kKindCallType))) ? kKindCallType[m_kindFilter]
                                                                                                   : -1;
    return slot.hasRecord && !slot.hidden && (m_kindFilter == 0 || slot.callType == kindType) &&
           (m_lineFilter == 0 || slot.lineId == static_cast<std::uint32_t>(m_lineFilter));
}

// Undoes what the row added to the counts. A row still marked as unfiltered was never counted as
// passing, so just the pending count drops. For the others the passing count drops if the row
// passes now, and the test against 0 keeps the unsigned count from wrapping round.
void OrlimCallHistoryPanel::RowLeavesFilters(const RowList::Slot& slot) {
    const OrlimCallHistoryItem* row = slot.row;
    if (slot.unfiltered) {
        --m_unfilteredRows;
        return;
    }
    // Passing is worked out with the filters of the last pass, which are the ones still set then.
    if (m_filterPassDone && m_passKindFilter == m_kindFilter && m_passLineFilter == m_lineFilter && row &&
        MatchesFilters(slot) && m_passingRows > 0)
        --m_passingRows;
}

void OrlimCallHistoryPanel::UpdateEmptyStateText() {
    RECTF host{};
    lumGetClientRect(lumGetHWND(m_titleContainer), &host);
    const std::wstring title = LUMLocalizationHelper::GetUnformattedLocalizedCString(g_resourceInstance, res::kStrCalls);
    const GxText measured = gxTextCreate(lumGetFont(m_titleStatic), title, DT_SINGLELINE);
    float height = measured.GetHeight();
    // The container leaves 24 on each side, 48 in all. With a host 300 wide the title has 252, so
    // a title 260 wide gets double height.
    if (measured.GetWidth() > host.right - 48) height *= 2;  // the title wraps onto a second line
    lumSetWindowPos(m_titleContainer, nullptr, host.left + 24, host.top, host.right - host.left - 48, height,
                    SWP_NOZORDER | SWP_NOACTIVATE);
    m_titleStatic.SetText(title);
    m_subtitleStatic.SetText(
        LUMLocalizationHelper::GetUnformattedLocalizedCString(g_resourceInstance, res::kStrNoRecentCalls));
}

// Sends the count kept in m_unseenRows instead of walking the rows, so whatever changes that count
// has to call this afterwards for the badge to follow.
void OrlimCallHistoryPanel::SetMissedCallBadgeCount() {
    const LONG count = m_unseenRows;
    if (m_owner)
        if (IOrlimHubTabHost* tabHost = m_owner->GetTabHost()) {
            tabHost->setBadgeCount(m_owner->GetHubId(), m_owner->GetPluginId(), count);
            BSTR text = m_owner->BuildBadgeText(count);
            tabHost->setBadgeText(m_owner->GetHubId(), m_owner->GetPluginId(), text);
            // The text is released here, after the host was given it; SysFreeString accepts null.
            SysFreeString(text);
        }
    CH_LOG(5, "OrlimCallHistoryPanel::SetMissedCallBadgeCount", "Updating Taskbar counter for: ", kTaskbarCounterKind,
           " end value: ", count);
    if (m_tabHost && m_owner) m_tabHost->setTaskbarCounter(m_owner->GetHubId(), count, kTaskbarCounterKind, 0);
}

// Collects the unread records and sends their ids in one request. Neither the rows nor
// m_unseenRows are changed here, and with nothing unread no request is made.
void OrlimCallHistoryPanel::MarkAllRead() {
    auto ids = std::make_shared<std::vector<std::int32_t>>();
    ForEachRow([&](OrlimCallHistoryItem* row) {
        if (row->GetRecord() && !row->GetRecord()->isRead()) ids->push_back(row->GetRecord()->getId());
    });
    if (!ids->empty() && m_historyService) m_historyService->markEventsRead(ids);
}

std::vector<OrlimCallHistoryItem*> OrlimCallHistoryPanel::GetSelectedRows() const {
    std::vector<OrlimCallHistoryItem*> selected;
    // One selected item (a click) or none: no need to visit every row.
    const int count = m_listCtrl.GetSelectedCount();
    if (count == 0) return selected;
    if (count == 1) {
        OrlimCallHistoryItem* row = rowOf(m_listCtrl.GetSelectedItem());
        // Makes the same tests as the walk below, including that the row is a listed one, so both
        // paths agree: a selected row that the filters have hidden is not returned.
        if (row && isListedRow(row) && (row->GetStyle() & WS_VISIBLE) && row->GetSel()) selected.push_back(row);
        return selected;
    }
    ForEachRow([&](OrlimCallHistoryItem* row) {
        if ((row->GetStyle() & WS_VISIBLE) && row->GetSel()) selected.push_back(row);
    });
    return selected;
}

// Does not itself test, as GetSelectedRows does, that the row is visible and listed.
OrlimCallHistoryItem* OrlimCallHistoryPanel::GetFocusedRow() const {
    return rowOf(const_cast<CallHistoryListCtrlView&>(m_listCtrl).GetSelectedItem());
}

// Appends to the context without clearing it. A row lacking a contact or a record still gets an
// item, with those parts left unset, whereas GetSelectionContext leaves such a row out.
void OrlimCallHistoryPanel::FillSelectionContext(const std::vector<OrlimCallHistoryItem*>& rows,
                                                 const SelectionContext& context) {
    if (!context) return;
    for (OrlimCallHistoryItem* row : rows) {
        if (!row) continue;
        OrlimSelectedItem item;
        item.contact = row->GetContact();
        if (item.contact) item.text1 = orlim::toWideString(item.contact->getDisplayName());
        if (row->GetRecord()) item.lineId = static_cast<std::int32_t>(row->GetRecord()->getLineId());
        OrlimCallHistoryItem::FillAddress(item, item.contact, row->GetRecord());
        context->selectedItems.push_back(std::move(item));
    }
}

SelectionContext OrlimCallHistoryPanel::GetSelectionContext() {
    auto context = std::make_shared<OrlimSelectionContextStruct>(false);
    for (OrlimCallHistoryItem* row : GetSelectedRows()) {
        const auto& record = row->GetRecord();
        const auto& contact = row->GetContact();
        if (!record || !contact) continue;
        OrlimSelectedItem item;
        item.contact = contact;
        item.lineId = static_cast<std::int32_t>(record->getLineId());
        const std::string name = contact->getDisplayName();
        item.text1 = orlim::toWideString(name);
        // An anonymous caller has no number to call back.
        if (OrlimCallHistoryItem::IsWithheldName(name))
            OrlimCallHistoryItem::SetAddressTexts(item, contact);
        else
            OrlimCallHistoryItem::FillAddress(item, contact, record);
        item.properties[L"HistoryEventID"] = std::to_wstring(record->getId());
        // A client-to-client call has a fixed text here; for other calls it is the row's own
        // second line.
        item.properties[L"CallBackType"] =
            record->getProtocolType() == static_cast<std::int32_t>(VarnelUnified::CommunicationHistoryCallProtocolType::ClientToClient)
                ? std::wstring(L"Orlim Call")
                : orlim::toWideString(orlim::toNarrowString(row->GetSecondLineText()));
        context->selectedItems.push_back(std::move(item));
        // These properties belong to the whole context, so each row overwrites the one before:
        // with several rows selected, the last one's type, duration and time remain.
        context->contextProperties[L"CallTypeString"] = row->GetCallTypeText(record->getCallType());
        context->contextProperties[L"CallDuration"] = row->GetDurationText();
        context->contextProperties[L"CallStartTime"] = row->GetTimeText();
    }
    return context;
}

SelectionContext OrlimCallHistoryPanel::GetDetailContext() {
    SelectionContext context = GetSelectionContext();
    // The number goes to the view only: the client's commands and menus get the selection as it is.
    for (OrlimCallHistoryItem* row : GetSelectedRows())
        if (row->GetRecord() && row->GetContact()) {
            // Taken from the first row that has both a record and a contact, the same test by
            // which GetSelectionContext accepts a row.
            context->contextProperties[L"CallNumber"] = orlim::toWideString(row->GetRecord()->getRemoteNumber());
            break;
        }
    return context;
}

bool OrlimCallHistoryPanel::IsMultipleSelection() {
    int count = 0;
    for (OrlimCallHistoryItem* row : GetSelectedRows()) {
        // A conference counts as two, so a single selected conference row is already a multiple
        // selection.
        count += (row->GetRecord() && row->GetRecord()->isConference()) ? 2 : 1;
        if (count > 1) break;
    }
    return count > 1;
}

// Keeps the order in which the numbers are first met and drops repeats: rows with numbers A, B and
// A give A, B. The result is never null, but it is empty when no selected row has a record.
std::shared_ptr<std::vector<std::string>> OrlimCallHistoryPanel::GetSelectedNumbers() {
    auto numbers = std::make_shared<std::vector<std::string>>();
    for (OrlimCallHistoryItem* row : GetSelectedRows()) {
        if (!row->GetRecord()) continue;
        std::string number = row->GetRecord()->getRemoteNumber();
        if (std::find(numbers->begin(), numbers->end(), number) == numbers->end()) numbers->push_back(std::move(number));
    }
    return numbers;
}

void OrlimCallHistoryPanel::OnSelectionChanged() {
    // The old selection is kept because its rows must be redrawn below, after the new one has
    // taken its place.
    m_previousSelection = m_currentSelection;
    m_currentSelection = GetSelectedRows();
    if (m_currentSelection.size() == 1 && m_detailView && m_owner) {
        // The toolbar is created at the first single selection and from then on only updated.
        if (!m_owner->m_detailToolbarCreated) {
            auto current = std::make_shared<OrlimSelectionContextStruct>(false);
            FillSelectionContext(m_currentSelection, current);
            m_owner->CreateDetailToolbar(current);
        }
        m_owner->UpdateDetailToolbar(m_currentSelection.front()->GetRecord());
        if (m_detailView) m_detailView->ShowRecord(GetDetailContext());
    } else if (m_currentSelection.size() > 1 && m_detailView) {
        // Several rows have no single record to show. With no row selected neither branch runs,
        // and the detail view stays as it was.
        m_detailView->ShowBlankView();
    }
    for (OrlimCallHistoryItem* row : m_currentSelection) {
        // Has to be tested before SetViewed, since a viewed row no longer counts as unseen and the
        // count would not drop. Selecting two unseen rows takes it from 3 to 1; selecting them
        // again changes nothing.
        if (isUnseen(row)) --m_unseenRows;
        row->SetViewed(true);
    }
    // Only the rows that left or joined the selection look different now.
    for (OrlimCallHistoryItem* row : m_previousSelection) row->RefreshVisualState();
    for (OrlimCallHistoryItem* row : m_currentSelection) row->RefreshVisualState();
    SetMissedCallBadgeCount();
}

// Shows the line button and refreshes the list, but leaves m_multiline alone; onMultilineAvailable
// is what turns the mode on for the panel and its rows.
void OrlimCallHistoryPanel::onMultilineEnabled() {
    CH_LOG(5, "OrlimCallHistoryPanel::onMultilineEnabled", "Multiline is enabled, refresh panel");
    lumShowWindow(GetDlgItem(res::kObjLineFilterButton), TRUE);
    ApplyFilters(true);
}

void OrlimCallHistoryPanel::onMultilineDisabled() {
    CH_LOG(5, "OrlimCallHistoryPanel::onMultilineDisabled", "Multiline is disabled, refresh panel");
    m_multiline = false;
    SetRowsMultiline(false);
    // Goes back to all lines before ApplyFilters reads the filter. Otherwise the list would stay
    // limited to one line while the button to change that is hidden.
    SyncLineFilter(false);
    lumShowWindow(GetDlgItem(res::kObjLineFilterButton), FALSE);
    ApplyFilters(true);
}

void OrlimCallHistoryPanel::onMultilineAvailable() {
    CH_LOG(5, "OrlimCallHistoryPanel::onMultilineAvailable", "Multiline is available, refresh panel");
    m_multiline = true;
    lumShowWindow(GetDlgItem(res::kObjLineFilterButton), TRUE);
    SetRowsMultiline(true);
    // The filter starts at all lines each time multiline becomes available; the line chosen
    // earlier is not brought back.
    SyncLineFilter(false);
    ApplyFilters(true);
}

// Leaves the panel in the same state as onMultilineDisabled: mode off, button hidden and line
// filter at 0. The reset has to come before ApplyFilters, which would otherwise still filter by
// the old line.
void OrlimCallHistoryPanel::onMultilineUnavailable() {
    CH_LOG(5, "OrlimCallHistoryPanel::onMultilineUnavailable", "Multiline is unavailable, refresh panel");
    m_multiline = false;
    SetRowsMultiline(false);
    lumShowWindow(GetDlgItem(res::kObjLineFilterButton), FALSE);
    SyncLineFilter(false);
    ApplyFilters(true);
}
