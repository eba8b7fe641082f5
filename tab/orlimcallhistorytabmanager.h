// The window that fills the Recents hub tab: owns the panel, creates the tab's root window and the
// panel's window, and is the module's end of the client's toolbar and popup-menu protocols.
// UI thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "com/bstr.h"
#include "host/iorlimhubtabhost.h"
#include "host/iorlimplugin.h"
#include "host/iorlimtoolbarhost.h"
#include "lum/lumwindowimpl.h"
#include "pluginutils/popupmenuhost.h"
#include "pluginutils/selectioncontext.h"
#include "win/win.h"

namespace VarnelUnified {
class ContactService;
class CommunicationHistoryItem;
}  // namespace VarnelUnified
class OrlimCallHistoryPanel;

class OrlimCallHistoryTabManager : public CLumWindowImpl<OrlimCallHistoryTabManager, CLumWindow>,
                                   public IMenuCommandHandler {
public:
    OrlimCallHistoryTabManager();
    ~OrlimCallHistoryTabManager() override;
    OrlimCallHistoryTabManager(const OrlimCallHistoryTabManager&) = delete;
    OrlimCallHistoryTabManager& operator=(const OrlimCallHistoryTabManager&) = delete;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    // 0 on success, 1 when there is no parent or no window could be made.
    int Create(HWND tabParent, LONG pluginId, ULONG hubId, std::shared_ptr<VarnelUnified::ContactService> contacts);

    // Makes the panel's popup menu "CallHistoryMenu" and announces it to the client.
    void CreateCallHistoryMenu();
    void ApplyPhotoVisibility(bool show);
    // Sends command `id` to the tab's root window, which hands it on to the panel.
    void SendCommand(int id);
    // Badge text for `count` (a new BSTR the caller frees).
    BSTR BuildBadgeText(LONG count) const;

    // Toolbars: the rows' call buttons (list toolbar) and the detail view's actions.
    void UpdateListToolbar(std::shared_ptr<VarnelUnified::CommunicationHistoryItem> record, SelectionContext context);
    // Announces the detail toolbar to the client, once per tab manager.
    void CreateDetailToolbar(SelectionContext context);
    void UpdateDetailToolbar(std::shared_ptr<VarnelUnified::CommunicationHistoryItem> record);
    void ClickListToolbarButton(LONG buttonId, RECTF rect);
    void ClickDetailToolbarButton(LONG buttonId, HWND owner, RECT rect);
    // The client's call menu for a row's call button: `context` names whom to call (contact or
    // number, and the line when one was chosen); `rect` is the button in screen coordinates.
    void ShowCallMenu(std::int32_t menuKind, SelectionContext context, RECTF rect);
    LONG FindDetailToolbarButtonId(const wchar_t* name) const;
    // The name the client gave a detail toolbar button, or null.
    const wchar_t* DetailToolbarButtonName(LONG buttonId) const;
    void AddListToolbarButton(LONG buttonId, const wchar_t* name);
    bool HasListToolbarButton(LONG buttonId) const { return m_listToolbarButtons.count(buttonId) != 0; }
    // Records the client's detail toolbar button under its id (the four names the view knows) and
    // hands it to the detail view. `tooltip` may be null.
    void AddOrUpdateDetailToolbarButton(LONG buttonId, BOOL enabled, const wchar_t* name, const wchar_t* tooltip);
    // Forgets the client's detail toolbar button and hides its action button.
    void RemoveDetailToolbarButton(LONG buttonId);
    void RemoveListToolbarButton(LONG buttonId);

    // IMenuCommandHandler.
    void OnMenuInitialized(LONG, LONG) override {}
    void OnMenuCommand(LONG id, const std::wstring& name, LONG value,
                       std::shared_ptr<OrlimSelectionContextStruct> context) override;
    void OnMenuValue(LONG value) override;
    void OnLogMessage(const std::wstring& text) override;

    const std::shared_ptr<OrlimCallHistoryPanel>& GetPanel() const { return m_panel; }
    IOrlimHubTabHost* GetTabHost() const { return m_tabHost; }
    IOrlimToolbarHost* GetToolbarHost() const { return m_toolbarHost; }
    HWND GetWindow() const { return m_hWnd; }
    ULONG GetHubId() const { return m_hubId; }
    LONG GetPluginId() const { return m_pluginId; }

    LONG m_listToolbarId = 0;
    LONG m_detailToolbarId = 0;
    bool m_detailToolbarCreated = false;
    bool m_featureSetStarted = false;
    bool m_presenceStyleFlag = false;

private:
    LRESULT OnCreate();

    std::shared_ptr<OrlimCallHistoryPanel> m_panel;
    IOrlimHubTabHost* m_tabHost = nullptr;
    IOrlimToolbarHost* m_toolbarHost = nullptr;
    IOrlimShellMenuEvents* m_shellMenuEvents = nullptr;
    ULONG m_hubId = 0;
    LONG m_pluginId = 0;
    BSTR m_listToolbarName;
    std::map<LONG, BSTR> m_listToolbarButtons;
    std::shared_ptr<VarnelUnified::ContactService> m_contactService;
    BSTR m_detailToolbarName;
    std::map<LONG, BSTR> m_detailToolbarButtons;
};
