// One row of the Recents list: shows one history record (name, duration and number type, time,
// call kind, line) and turns pointer and key input into call-back, delete and contact-card actions.
// Rows are made by the panel as CRefWindow<OrlimCallHistoryItem> and inserted into its list control;
// the toolkit creates the row's window and calls Init. UI thread throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lum/lumcontrols.h"
#include "lum/lumlistctrl.h"
#include "lum/lumtypes.h"
#include "pluginutils/selectioncontext.h"
#include "varnel/contact.h"
#include "varnel/history.h"
#include "varnel/notifier.h"
#include "win/win.h"

class CLumListCtrlView;
class LumCroppedImage;
class LumCroppedImageBinding;
class NotifierCallbackProxy;
class OrlimCallHistoryTabManager;
class EventForwarder;
class PushButtonHoverController;

class OrlimCallHistoryItem : public CListItem {
public:
    // Rows lie side by side in memory, in the order they were made (a first load makes them in
    // list order): a pass over a long list reads neighbouring memory (util/slabpool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;

    OrlimCallHistoryItem();
    ~OrlimCallHistoryItem() override;
    OrlimCallHistoryItem(const OrlimCallHistoryItem&) = delete;
    OrlimCallHistoryItem& operator=(const OrlimCallHistoryItem&) = delete;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    // CListItem. `param` is the row's record (a shared CommunicationHistoryItem).
    void Init(const std::wstring& text, const std::shared_ptr<void>& param) override;
    void GetAccessibleText(std::wstring& text) override;
    void SetState(int state) override;
    void SetSel(int selected) override;

    // Keeps the record and its first contact. A null record, or one whose contact list is null or
    // empty, is refused: the row then holds no record (HasRecord is false) and the panel drops it.
    bool SetRecord(std::shared_ptr<VarnelUnified::CommunicationHistoryItem> record);

    // Display texts.
    void UpdateNameText();
    void UpdateSecondLine(const std::wstring& durationText);
    void UpdateTimeText();
    // What a time text depends on besides the record's start: the client's time format (language,
    // clock, offset), numbered, and the local day it is read on.
    struct TimeTextEra {
        std::uint32_t format = 0;  // 0: not known
        std::int64_t dayStart = 0;
    };
    // The era now. Costs a few formatted texts: asked once per refresh pass.
    static TimeTextEra CurrentTimeTextEra();
    // The local midnight that begins the day `now` is in (the system decides daylight saving).
    static std::int64_t LocalDayStart(std::int64_t now);
    // As UpdateTimeText, but leaves a text as it is that reads the same in `era` as when it was
    // made: the same format, and the same day or a date old enough to be shown the same on any later day.
    void UpdateTimeText(const TimeTextEra& era);
    std::wstring GetTimeText() const;
    std::int64_t GetStartTime() const;  // seconds since the epoch, never negative
    std::wstring GetDurationText() const;
    std::wstring GetCallTypeText(std::int32_t callType);
    std::wstring GetPreferredNumberText() const;
    void UpdateLineIcon();
    void UpdateLineIconVisibility();
    void RefreshVisualState();
    UINT GetCallKindPicture() const;  // 0: leave the indicator's picture as it is

    // The client's call button for this row (replaces the time text on hover when mode is 1).
    void SetCallButton(UINT pictureId, HINSTANCE pictureModule, std::int32_t menuKind, std::int32_t mode,
                       bool enabled, const std::wstring& tooltip);
    void ShowContactCard(const SelectionContext& context);
    // Calls a client-to-client record's contact back directly.
    void StartDirectCall();

    // Avatar and presence decoration, made when the row first comes into view.
    void LoadAvatar();
    bool HasAvatarImage() const { return m_avatarImage != nullptr; }
    bool HasAvatarBinding() const { return m_avatarBinding != nullptr; }
    void UpdateAlertIcon(bool hoverMode);
    // Handler of the contact's presence changes: re-evaluates the alert marker.
    void OnContactChanged(const std::shared_ptr<VarnelUnified::Contact>& contact);
    // The binding's decorations: the panel's presence picture while presence is shown for the
    // row, and the out-of-office picture whenever the contact has an out-of-office note.
    LumPicture GetPresencePicture(const std::shared_ptr<VarnelUnified::Presence>& presence, bool flag) const;
    LumPicture GetOutOfOfficePicture(const std::shared_ptr<VarnelUnified::Presence>& presence) const;
    // Presence is shown for a contact with a URI, outside product mode 2, for a known state.
    bool ShouldShowPresence(const std::shared_ptr<VarnelUnified::Presence>& presence) const;
    void UnbindAvatar();

    // Names under which a caller hides who they are ("Private", "Unknown", "Anonymous", in either case).
    static bool IsWithheldName(const std::string& name);
    // The contact's address texts of a selected item (second to fifth: URI, URI, e-mail, URI).
    static void SetAddressTexts(OrlimSelectedItem& item, const std::shared_ptr<VarnelUnified::Contact>& contact);
    // The address texts when the contact has a URI, else the record's number as "PhoneNumber".
    static void FillAddress(OrlimSelectedItem& item, const std::shared_ptr<VarnelUnified::Contact>& contact,
                            const std::shared_ptr<VarnelUnified::CommunicationHistoryItem>& record);

    // Set by the panel when it creates the outgoing-call picture id; read for every outgoing row.
    static void SetOutgoingCallPictureId(UINT pictureId);
    static UINT GetOutgoingCallPictureId();

    // Copied in by the panel after insertion.
    void SetOwnerList(CLumListCtrlView* list) { m_ownerList = list; }
    CLumListCtrlView* GetOwnerList() const { return m_ownerList; }
    void SetMultiline(bool multiline) { m_multiline = multiline; }
    bool IsMultiline() const { return m_multiline; }
    void SetTabManager(OrlimCallHistoryTabManager* tabManager) { m_tabManager = tabManager; }
    OrlimCallHistoryTabManager* GetTabManager() const { return m_tabManager; }
    void SetSuppressPresence(bool suppress) { m_suppressPresence = suppress; }
    bool IsPresenceSuppressed() const { return m_suppressPresence; }
    // Shows or hides the avatar box (the show-photos setting).
    void ShowAvatar(bool show);
    // Viewed mark of the missed-call count: set when the row has been selected.
    void SetViewed(bool viewed) { m_viewed = viewed; }
    bool IsViewed() const { return m_viewed; }

    bool HasRecord() const { return m_record != nullptr; }
    const std::shared_ptr<VarnelUnified::CommunicationHistoryItem>& GetRecord() const { return m_record; }
    bool HasContact() const { return m_contact != nullptr; }
    const std::shared_ptr<VarnelUnified::Contact>& GetContact() const { return m_contact; }
    const std::string& GetDisplayName() const { return m_displayName; }
    std::wstring GetSecondLineText() const;
    const SelectionContext& GetHoverContext() const { return m_hoverContext; }
    bool IsHovered() const { return m_hovered; }
    bool IsPressed() const { return m_pressed; }
    bool IsDestroyed() const { return m_destroyed; }
    bool IsHoverMode() const { return m_callButtonOnHover && m_hovered; }
    std::int32_t GetCallMenuKind() const { return m_callMenuKind; }
    HWND GetCallButtonWindow() const { return m_callButton.m_hWnd; }

    // Handlers reached through the row's message map and its input helpers.
    LRESULT OnPaint(HDC dc);
    void OnMouseMove(UINT flags, POINT point);
    void OnMouseLeave(HWND next);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnLButtonDbClick(UINT flags, POINT point);
    void OnChar(UINT character);
    BOOL OnKeyDown(UINT virtualKey);
    void OnSetFocus();
    void OnDestroy();
    void OnDpiChanged(UINT dpi);
    void OnCallButton();

    // Paint state 0..5 of a row and its background colour (theme or high-contrast system colour).
    static int RowPaintState(bool selected, bool listFocused, bool hovered, bool pressed);
    static std::uint32_t GetBackgroundColor(int state);

private:
    // The row's identifier in its display traces, made once.
    static const std::wstring& TraceIdentifier();
    bool IsNamePlaceholder() const;
    std::int32_t CallType() const;
    bool HasAlert() const;
    void OnDisplayNameChanged();
    void setSecondLine(const std::wstring& text);
    // The avatar representation for the row window's DPI.
    std::string AvatarRepresentation() const;

    std::shared_ptr<LumCroppedImageBinding> m_avatarBinding;
    CLumStatic m_timeText;
    CLumWindow m_timeBox;
    CLumStatic m_nameLine;
    CLumStatic m_secondLine;
    CLumStatic m_callKindIndicator;
    CLumButton m_callButton;
    std::shared_ptr<PushButtonHoverController> m_callButtonHover;
    CLumWindow m_avatarBox;
    std::shared_ptr<LumCroppedImage> m_avatarImage;
    CLumWindow m_lineIndicator;
    CLumWindow m_avatarElement;
    CLumWindow m_alertPicture;
    CLumWindow m_alertBox;
    CLumListCtrlView* m_ownerList = nullptr;  // not owned
    // The second line's text when the layout has no second line to hold it.
    std::unique_ptr<std::wstring> m_secondLineText;
    std::shared_ptr<VarnelUnified::CommunicationHistoryItem> m_record;
    std::shared_ptr<VarnelUnified::Contact> m_contact;
    std::unique_ptr<EventForwarder> m_inputForwarder;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_callButtonOnHover = false;
    std::int32_t m_callMenuKind = 0;
    std::weak_ptr<VarnelUnified::NotifierConnection> m_nameChangeSubscription;
    std::weak_ptr<VarnelUnified::NotifierConnection> m_presenceSubscription;
    std::shared_ptr<NotifierCallbackProxy> m_callbackProxy;
    OrlimCallHistoryTabManager* m_tabManager = nullptr;  // not owned
    SelectionContext m_hoverContext;
    bool m_suppressPresence = false;
    std::string m_displayName;
    bool m_multiline = false;
    bool m_destroyed = false;
    bool m_viewed = false;
    // The era the time text was made in (its format 0 when made outside a refresh pass), and
    // whether it shows a date that stays so on every later day.
    std::int64_t m_timeTextDay = 0;
    std::uint32_t m_timeTextFormat = 0;
    bool m_timeTextSettled = false;
    // One Enter or Space press reaches the row as a key and as a character: it calls back once.
    bool m_doubleClickCalledBack = false;
    bool m_keyCallBackDone = false;
};

// How the panel creates rows.
using OrlimCallHistoryRow = CRefWindow<OrlimCallHistoryItem>;
