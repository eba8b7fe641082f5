// The module's answer to the client's menu events: adds "Delete" to "CallHistoryMenu" when the
// client builds it and turns a choice of that item into the panel's delete command.
// Not reference-counted: the plug-in object owns and deletes it. UI thread.
#pragma once

#include <memory>

#include "com/bstr.h"
#include "host/iorlimplugin.h"
#include "host/iorlimpluginhost.h"

class OrlimCallHistoryTabManager;

class MenuEventsManager : public IOrlimShellMenuEvents {
public:
    MenuEventsManager(IOrlimPluginHost* host, LONG itemId, const wchar_t* label, const wchar_t* commandName,
                      std::shared_ptr<OrlimCallHistoryTabManager> tabManager);
    ~MenuEventsManager() override;
    MenuEventsManager(const MenuEventsManager&) = delete;
    MenuEventsManager& operator=(const MenuEventsManager&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return S_OK; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 0; }
    ULONG STDMETHODCALLTYPE Release() override { return 0; }
    HRESULT STDMETHODCALLTYPE onMenuCreated(LONG, const wchar_t*, SelectionContext) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE onMenuBuilding(LONG menuId, const wchar_t* menuName, LONG value,
                                             SelectionContext context) override;
    HRESULT STDMETHODCALLTYPE reserved5(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE reserved6(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE onMenuCommand(LONG commandId, LONG menuId, SelectionContext context,
                                            LONG value) override;

    LONG itemId() const { return m_itemId; }

private:
    IOrlimPluginHost* m_host;
    BSTR m_label;
    LONG m_itemId;
    BSTR m_commandName;
    std::shared_ptr<OrlimCallHistoryTabManager> m_tabManager;
};
