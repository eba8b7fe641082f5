// The detail area beside the Recents list: the selected record shown large (avatar, name, presence
// line, date, time, call kind, duration) above the row of action buttons, or the blank picture when
// nothing is selected. Owned by the panel; texts come from the selection context the panel builds.
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/iorlimpluginhost.h"
#include "lum/lumcontrols.h"
#include "lum/lumtypes.h"
#include "lum/lumwindowimpl.h"
#include "pluginutils/selectioncontext.h"
#include "varnel/contact.h"
#include "win/win.h"

class LumCroppedImage;
class LumCroppedImageBinding;
class NotifierCallbackProxy;
class OrlimCallHistoryTabManager;

class OrlimCallHistoryDetailView : public CLumWindowImpl<OrlimCallHistoryDetailView, CLumWindow> {
public:
    // `logger` may be null: the view then writes no logs or traces.
    explicit OrlimCallHistoryDetailView(IOrlimPluginHost* logger);
    ~OrlimCallHistoryDetailView() override;
    OrlimCallHistoryDetailView(const OrlimCallHistoryDetailView&) = delete;
    OrlimCallHistoryDetailView& operator=(const OrlimCallHistoryDetailView&) = delete;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    void SetTabManager(OrlimCallHistoryTabManager* tabManager) { m_tabManager = tabManager; }
    // Creates the view's window from its layout object inside the client's detail area.
    bool Create(HWND parent);

    // The person is the first selected item's contact; the texts are the context's properties
    // ("CallTypeString", "CallDuration", "CallStartTime", and "CallNumber" for a contact without name).
    void ShowRecord(const SelectionContext& context);
    void ShowBlankView();
    // The client added or updated a button of the detail toolbar ("CallButton", "CallArrowButton",
    // "ChatButton", "AddContactButton"): the matching action button shows with the client's enable
    // state and tooltip. `enabled` is non-zero for enabled; a null text is an empty one.
    void onAddOrUpdateToolbarButton(const wchar_t* name, int enabled, const wchar_t* tooltip);
    // The client removed a button of the detail toolbar: its action button hides.
    void onRemoveToolbarButton(const wchar_t* name);
    // The client enabled or disabled the call button or the split call button.
    void onEnableToolbarButton(const wchar_t* name, bool enabled);
    // Applies the action buttons' enable and hidden flags to their controls.
    void UpdateActionButtons();

    const std::shared_ptr<VarnelUnified::Contact>& GetCurrentContact() const { return m_currentContact; }
    // The last presence text the avatar's decoration computed.
    const std::wstring& GetPresenceText() const { return m_presenceText; }

private:
    // Whose native window owns the client's menu for a clicked action button.
    enum class MenuOwner { TabManager, DetailView };

    LRESULT OnCreate();
    void OnDestroy();
    void OnZoomed();
    UINT CurrentDpi() const;
    void LoadPictures(UINT dpi);
    // `name` is the contact's display name, `recordedNumber` the number the call was recorded with.
    void SetNameText(const std::string& name, const std::wstring& recordedNumber);
    void SetCallTypeText(const std::wstring& text);
    void SetStartTimeText(const std::wstring& text);
    LRESULT onAddContactClicked();
    LRESULT onChatButtonClicked();
    LRESULT onCallButtonClicked();
    LRESULT onSplitCallButtonClicked();
    LRESULT OnVistrelClicked();
    // Hands a click on an action button to the client's toolbar button of `toolbarName`, then traces it.
    void ClickActionButton(const CLumButton& button, const wchar_t* toolbarName, MenuOwner owner,
                           const wchar_t* trace, const char* function);

    // The avatar binding's decorations (detailview/orlimcallhistorydetailview_avatar.cpp): the
    // presence picture also keeps the presence line current.
    LumPicture GetPresencePicture(const std::shared_ptr<VarnelUnified::Presence>& presence, bool focused);
    LumPicture GetOutOfOfficePicture(const std::shared_ptr<VarnelUnified::Presence>& presence) const;
    // Binds the avatar to the record's contact (or lets go of it for a record without one).
    void ConnectAvatar();
    // The Vistrel button follows the shown contact's Vistrel text.
    void SubscribeInsights();
    void CancelInsightsSubscription();
    void SetInsightsButtonVisible(const std::string& vistrelText);

    IOrlimPluginHost* m_logger;                            // not owned
    OrlimCallHistoryTabManager* m_tabManager = nullptr;  // not owned
    LumPicture m_defaultAvatar;
    std::shared_ptr<VarnelUnified::Contact> m_previousContact;
    std::shared_ptr<VarnelUnified::Contact> m_currentContact;
    std::shared_ptr<LumCroppedImageBinding> m_avatarBinding;
    std::weak_ptr<VarnelUnified::NotifierConnection> m_insightsSubscription;
    // Guards the Vistrel callback: it runs nothing once the view is gone.
    std::shared_ptr<NotifierCallbackProxy> m_callbackProxy;
    std::shared_ptr<LumCroppedImage> m_avatarImage;
    CLumStatic m_nameText;
    CLumButton m_presenceButton;
    CLumStatic m_durationText;
    CLumStatic m_callKindText;
    CLumStatic m_dateText;
    CLumStatic m_timeText;
    CLumButton m_addContactButton;
    CLumButton m_chatButton;
    CLumButton m_callButton;
    CLumButton m_splitCallButton;
    CLumWindow m_contentPane;
    CLumWindow m_blankPane;
    CLumButton m_vistrelButton;
    // Self-info avatar, its outline, in a meeting, on a call, presenting, do not disturb, out of office.
    std::array<LumPicture, 7> m_pictures;
    LumPicture m_noContactAvatar;  // loaded on first need
    std::wstring m_presenceText;
    bool m_presenceStyleFlag = false;
    bool m_plainCallMode = true;
    bool m_callEnabled = false;
    bool m_chatEnabled = false;
    bool m_addContactEnabled = false;
    bool m_callHidden = true;
    bool m_chatHidden = true;
    bool m_addContactHidden = true;
    std::wstring m_addContactTooltip;
};
