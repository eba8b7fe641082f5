// The window that holds the list of past calls inside the Recents tab. Created and owned (through a
// shared pointer) by the tab manager, which passes itself as the owner. UI thread unless a method
// says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/iorlimhubtabhost.h"
#include "lum/lumcontrols.h"
#include "lum/lumwindow.h"
#include "lum/lumtext.h"
#include "lum/lumwindowimpl.h"
#include "item/orlimcallhistoryitem.h"
#include "panel/callhistorylistctrlview.h"
#include "panel/panelhelpers.h"
#include "panel/rowlist.h"
#include "pluginutils/popupmenuhost.h"
#include "pluginutils/rosterpresencesubscriber.h"
#include "pluginutils/selectioncontext.h"
#include "util/timer.h"
#include "varnel/presence.h"
#include "varnel/contact.h"
#include "varnel/history.h"
#include "varnel/notifier.h"
#include "varnel/telephony.h"
#include "win/win.h"

class OrlimCallHistoryTabManager;
class OrlimCallHistoryItem;
class ScrollboxContainer;
class BasicBinding;
class CallHistoryFilterDlg;
class CallHistoryLineFilterDlg;
class OrlimCallHistoryDetailView;
class CallHistoryDialpad;

class OrlimCallHistoryPanel
    : public CLumWindowImpl<OrlimCallHistoryPanel, CLumWindow>,
      public CCommonMenuHelper<OrlimCallHistoryPanel, OrlimCallHistoryItem>,
      public CPanelActionHelper<OrlimCallHistoryPanel, OrlimCallHistoryItem,
                                std::shared_ptr<VarnelUnified::CommunicationHistoryItem>>,
      public VarnelUnified::CommunicationHistoryServiceObserver,
      public SelectionCallback,
      public varnel::TimerCallback,
      public CMenuHandler<OrlimCallHistoryPanel>,
      public std::enable_shared_from_this<OrlimCallHistoryPanel> {
public:
    explicit OrlimCallHistoryPanel(OrlimCallHistoryTabManager* owner);
    ~OrlimCallHistoryPanel() override;
    OrlimCallHistoryPanel(const OrlimCallHistoryPanel&) = delete;
    OrlimCallHistoryPanel& operator=(const OrlimCallHistoryPanel&) = delete;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    // CommunicationHistoryServiceObserver (UI thread).
    const char* getObserverInterfaceName() const override { return "CommunicationHistoryServiceObserver"; }
    void OnCallEventsChanged(VarnelUnified::HistoryItems added, VarnelUnified::HistoryItems removed) override;
    void OnOtherEventsChanged(std::shared_ptr<void>, std::shared_ptr<void>) override {}
    void OnPowerEventChanged(std::int32_t event) override;

    // CPanelActionHelper / CCommonMenuHelper / SelectionCallback.
    BOOL OnKeyDown(UINT virtualKey) override;
    bool IsMultipleSelection() override;
    void OnSelectionChanged() override;

    OrlimCallHistoryItem* AddRow(const std::shared_ptr<VarnelUnified::CommunicationHistoryItem>& record, int index,
                                 BOOL flag);
    int DeleteRowById(const std::shared_ptr<VarnelUnified::CommunicationHistoryItem>& record, BOOL flag);
    static std::wstring FormatDuration(std::int64_t microseconds);

    void CallHistoryFeatureSetStarted();
    void CallHistoryFeatureSetStopped();
    void DetachFromServices();
    void OnConnectionStatusChanged();
    OrlimCallHistoryItem* GetHoveredRow();
    void SetRowsMultiline(bool on);
    // The row's look changed in a way the next refresh must set again (its call button's mode).
    void ForgetRowRefresh(const OrlimCallHistoryItem* row);

    void onTabSelected();
    void onTabDeselected();
    void RefreshSkin();
    void DeleteAllRows();

    // Telephony thread: turns the conversations that ended into saved history records.
    void OnConversationsChanged(bool flag, VarnelUnified::Conversations current, VarnelUnified::Conversations gone);
    // UI thread: hands one finished call to the history service.
    void SaveSessionHistory(VarnelUnified::Contacts contacts, std::int64_t startTime, std::int64_t endTime,
                            std::int64_t duration, VarnelUnified::CommunicationHistoryCallType callType,
                            bool conference, const std::string& number, const std::string& forParty,
                            VarnelUnified::PhoneNumberType numberType,
                            VarnelUnified::CommunicationHistoryCallProtocolType protocol, std::uint32_t lineId);

    void SetContactService(std::shared_ptr<VarnelUnified::ContactService> contacts);
    void SetExpiryDays(std::uint32_t days) { m_expiryDays = days; }
    std::uint32_t GetExpiryDays() const { return m_expiryDays; }
    // The refresh timer's handler (pool thread, or any thread with a null timer): posts the tick
    // to the UI thread, where it runs at once when called there.
    void onTimerFired(varnel::Timer* timer) override;

    bool HasDetailView() const { return m_detailView != nullptr; }
    void CreateDetailView(HWND detailParent);
    OrlimCallHistoryDetailView* GetDetailView() const { return m_detailView.get(); }

    // The dial pad: opened by the dial-pad button or the client's "CallHistoryDialpadCommand", closed
    // by that command with its reset flag (HideDialpad), by the dial pad itself and by ApplyFilters.
    void ShowDialpad();
    void HideDialpad();
    CallHistoryDialpad* GetDialpad() const { return m_dialpad.get(); }

    // Filters.
    void SetKindFilter(std::int32_t kind);
    void SetLineFilter(std::int32_t line);
    void SyncLineFilter(bool keep);
    void ApplyFilters(bool refresh);
    std::int32_t GetKindFilter() const { return m_kindFilter; }
    std::int32_t GetLineFilter() const { return m_lineFilter; }

    // Calling back: whether a recorded line cannot take the call back, and the dialog that offers
    // the primary line instead (modal; `dialResult` becomes 1 when the user accepts).
    bool IsLineUnavailable(std::uint32_t lineId) const;
    HRESULT ShowLineUnavailableConfirmWindow(std::int32_t& dialResult, UINT headingId, std::int32_t primaryLineId);

    // Missed-call badge.
    void SetMissedCallBadgeCount();
    void MarkAllRead();

    // Selection.
    void FillSelectionContext(const std::vector<OrlimCallHistoryItem*>& rows, const SelectionContext& context);
    SelectionContext GetSelectionContext();
    // The selection's context as the detail view gets it: also "CallNumber", the number the shown
    // record was made with, by which the view names a caller whose contact has no name.
    SelectionContext GetDetailContext();
    std::shared_ptr<std::vector<std::string>> GetSelectedNumbers();
    std::vector<OrlimCallHistoryItem*> GetSelectedRows() const;
    // The row the list's keyboard selection is on, or null.
    OrlimCallHistoryItem* GetFocusedRow() const;
    const std::vector<OrlimCallHistoryItem*>& GetCurrentSelection() const { return m_currentSelection; }
    const std::vector<OrlimCallHistoryItem*>& GetPreviousSelection() const { return m_previousSelection; }

    // The popup menu "CallHistoryMenu"; set by the tab manager once its window exists.
    void SetMenuHost(std::shared_ptr<PopupMenuHost> menu) {
        m_menuHost = std::move(menu);
        m_menuReady = m_menuHost != nullptr;
    }
    const std::shared_ptr<PopupMenuHost>& GetMenuHost() const { return m_menuHost; }
    bool IsMenuReady() const { return m_menuReady; }

    // Presence of the rows in view.
    void UpdateVisiblePresence(float position, bool force);
    void SubscribePresence(const std::vector<std::shared_ptr<VarnelUnified::Contact>>& contacts);
    void UnsubscribePresence(const std::vector<std::shared_ptr<VarnelUnified::Contact>>& contacts);
    void UnsubscribeAllPresence();
    void LoadPresencePictures();
    // The picture a row draws over its avatar for `presence`; null for none.
    LumPicture GetPresencePicture(const std::shared_ptr<VarnelUnified::Presence>& presence, bool flag) const;
    // One of the ten presence pictures (slot 0 to 9; null when not loaded for the style).
    const LumPicture& GetPresencePictureSlot(std::size_t slot) const { return m_presencePictures.at(slot); }
    const std::shared_ptr<VarnelUnified::ContactService>& GetContactService() const { return m_contactService; }

    // The client's multiline notifications.
    void onMultilineEnabled();
    void onMultilineDisabled();
    void onMultilineAvailable();
    void onMultilineUnavailable();

    CallHistoryListCtrlView& GetListCtrl() { return m_listCtrl; }
    // Runs `f` on the rows of the list that are valid (a row object and a live window), first to last.
    template <class F>
    void ForEachRow(F&& f) const {
        m_rows.forEach([&](const RowList::Slot& slot) {
            if (slot.row && lumIsWindow(slot.window)) f(slot.row);
        });
    }
    bool IsTabSelected() const { return m_tabSelected; }
    bool IsShowPhotos() const { return m_showPhotos; }

private:
    LRESULT OnCreate();
    void OnDestroy();
    LRESULT OnPaint(HDC dc);
    void OnSize(UINT type, SIZE size);
    // 1 when the user cancelled, else 0.
    LRESULT OnDeleteEvents();
    // Shows the client's confirmation for a deletion; false when the client has no message box.
    bool ShowMessageBox(LONG& result, LONG buttonSet, UINT headingId, UINT bodyId);
    void OnPlaceCall();
    void OnDialPadClick();
    void OnKindFilterButtonClicked();
    void OnLineFilterButtonClicked();
    HRESULT OnHistoryContextMenu(HWND window, POINT screenPoint);
    void UpdateEmptyStateText();
    // The new drop-down of `button` from `layoutObject`, or null when it was open (now closed).
    HWND ToggleDropDown(HWND button, UINT layoutObject);
    void PlaceDropDown(HWND dropDown, HWND button, float heightChange);
    void SetLineFilterButtonText(std::int32_t line);
    void UpdatePanelTimer();
    void OnTimerTick();
    void SetFocusTo(HWND window);
    OrlimCallHistoryItem* rowOf(HWND itemWindow) const;
    void forgetSelected(OrlimCallHistoryItem* row);
    // Whether the row is one of m_rows that ForEachRow visits.
    bool isListedRow(const OrlimCallHistoryItem* row) const;
    // Whether the slot's row passes the kind and line filters as they are set now.
    bool MatchesFilters(const RowList::Slot& slot) const;
    // A row's slot left m_rows: the counts of rows passing the filters and of rows not filtered yet follow.
    void RowLeavesFilters(const RowList::Slot& slot);
    // Deletes the rows of several removed records at once, in the records' order, each found by its
    // id without a walk.
    void DeleteRowsById(const VarnelUnified::HistoryItems& removed);
    // Whether the row counts towards the missed-call badge: its record is unread and it was not viewed.
    static bool isUnseen(const OrlimCallHistoryItem* row);
    void RecordConversation(const std::shared_ptr<VarnelUnified::TelephonyConversation>& conversation);

    CallHistoryListCtrlView m_listCtrl;
    // The rows in list order, as the panel inserted them, by record id: walking them must not cost
    // a toolkit lookup per row, nor finding one a walk. A row counts only while its window lives
    // and its slot holds it.
    RowList m_rows;
    // The rows of m_rows that count towards the badge, kept as rows come, go and are viewed.
    LONG m_unseenRows = 0;
    // What the last full filter pass left: the filters it ran with, how many rows passed them, and
    // how many rows were added since (their slots are marked), which a pass with the same filters
    // is left to look at.
    bool m_filterPassDone = false;
    std::int32_t m_passKindFilter = 0;
    std::int32_t m_passLineFilter = 0;
    std::size_t m_passingRows = 0;
    std::size_t m_unfilteredRows = 0;
    // While a history change adds rows: the era their time texts are made in.
    OrlimCallHistoryItem::TimeTextEra m_addEra;
    // A refresh leaves a shown row alone that it refreshed before in the same era, with the same
    // multiline mode: the refresh would set what the row already shows. The stamp changes with
    // either; a row's own change of what a refresh sets clears its slot's stamp.
    std::uint32_t m_refreshStamp = 1;
    OrlimCallHistoryItem::TimeTextEra m_refreshEra;
    HWND m_emptyStateView = nullptr;
    HWND m_titleContainer = nullptr;
    HWND m_listContainer = nullptr;
    HWND m_dialpadContainer = nullptr;
    HWND m_filterBar = nullptr;
    CLumButton m_dialpadButton;
    CLumStatic m_titleStatic;
    CLumStatic m_subtitleStatic;
    LOGFONTW m_smallFont{};
    LOGFONTW m_largeFont{};
    std::shared_ptr<VarnelUnified::CommunicationHistoryService> m_historyService;
    std::weak_ptr<VarnelUnified::NotifierConnection> m_conversationsConnection;
    bool m_tabSelected = false;
    bool m_multiline = false;
    OrlimCallHistoryTabManager* m_owner;  // not owned
    std::int32_t m_kindFilter = 0;
    std::int32_t m_lineFilter = 0;
    std::uint64_t m_scheduledRefreshTime = ~std::uint64_t{0};
    std::uint32_t m_expiryDays = 0;
    std::shared_ptr<VarnelUnified::ContactService> m_contactService;
    IOrlimHubTabHost* m_tabHost = nullptr;
    std::vector<OrlimCallHistoryItem*> m_currentSelection;
    std::vector<OrlimCallHistoryItem*> m_previousSelection;
    // Contacts in the order the panel first met them, so that presence requests come in the same
    // order on every run (an order by address would change from run to run).
    struct ContactOrder {
        std::shared_ptr<std::unordered_map<const VarnelUnified::Contact*, std::uint64_t>> seen;
        std::uint64_t rank(const std::shared_ptr<VarnelUnified::Contact>& contact) const {
            auto [it, inserted] = seen->try_emplace(contact.get(), seen->size());
            return it->second;
        }
        bool operator()(const std::shared_ptr<VarnelUnified::Contact>& a,
                        const std::shared_ptr<VarnelUnified::Contact>& b) const {
            return rank(a) < rank(b);
        }
    };
    using ContactSet = std::set<std::shared_ptr<VarnelUnified::Contact>, ContactOrder>;
    std::shared_ptr<std::unordered_map<const VarnelUnified::Contact*, std::uint64_t>> m_contactRanks =
        std::make_shared<std::unordered_map<const VarnelUnified::Contact*, std::uint64_t>>();
    ContactSet m_subscribedContacts{ContactOrder{m_contactRanks}};
    std::mutex m_mutex;
    std::array<LumPicture, 10> m_presencePictures;
    std::shared_ptr<ScrollboxContainer> m_scrollBox;
    std::shared_ptr<RosterPresenceSubscriber> m_presenceSubscriber;
    std::set<std::int32_t> m_enteredPositions;
    std::set<std::int32_t> m_leftPositions;
    ContactSet m_enteredContacts{ContactOrder{m_contactRanks}};
    ContactSet m_visibleContacts{ContactOrder{m_contactRanks}};
    ContactSet m_leftContacts{ContactOrder{m_contactRanks}};
    std::vector<std::shared_ptr<VarnelUnified::Contact>> m_toSubscribe;
    std::vector<std::shared_ptr<VarnelUnified::Contact>> m_toUnsubscribe;
    std::shared_ptr<std::vector<std::string>> m_addressList;
    RECTF m_scrollBoxRect{};
    bool m_presenceStyleFlag = false;
    bool m_productMode2 = false;
    bool m_showPhotos = true;
    std::shared_ptr<BasicBinding> m_connectionBinding;
    std::shared_ptr<VarnelUnified::TelephonyService> m_telephonyService;
    std::shared_ptr<CallHistoryFilterDlg> m_kindFilterDlg;
    std::shared_ptr<CallHistoryLineFilterDlg> m_lineFilterDlg;
    std::shared_ptr<PopupMenuHost> m_menuHost;
    bool m_menuReady = false;
    bool m_dialpadOpened = false;
    int m_panelWidth = 0;
    std::unique_ptr<OrlimCallHistoryDetailView> m_detailView;
    std::shared_ptr<CallHistoryDialpad> m_dialpad;
    // The refresh timer; stopped before any other member goes, so no tick reaches a dying panel.
    struct RefreshTimerSlot {
        varnel::TimerHelper* timer = nullptr;
        RefreshTimerSlot() = default;
        RefreshTimerSlot(const RefreshTimerSlot&) = delete;
        RefreshTimerSlot& operator=(const RefreshTimerSlot&) = delete;
        ~RefreshTimerSlot();
    };
    RefreshTimerSlot m_refreshTimer;
};
