// The hub's tab host: adds, removes and selects plug-in tabs and shows their badges.
// Implemented by the client, obtained by QueryInterface on the host object; UI thread.
#pragma once

#include "com/bstr.h"
#include "com/com.h"
#include "win/win.h"

// Passed by value to addTab; the client copies what it keeps.
struct HubTabInfo {
    BSTR title;
    BSTR secondText;  // always null
    LONG icon;        // picture id in resourceInstance
    LONG dockedIcon;
    HINSTANCE resourceInstance;
    bool flag;
};

struct IOrlimHubTabHost : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE addTab(ULONG hubId, BSTR hubType, LONG pluginId, BSTR tabName, HubTabInfo info,
                                             LONG value1, LONG value2) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeTab(ULONG hubId, LONG pluginId) = 0;
    virtual HRESULT STDMETHODCALLTYPE selectTab(ULONG hubId, LONG pluginId, LONG value1, LONG value2) = 0;
    virtual HRESULT STDMETHODCALLTYPE setBadgeCount(ULONG hubId, LONG pluginId, LONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE setBadgeText(ULONG hubId, LONG pluginId, BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE setTaskbarCounter(ULONG hubId, LONG count, LONG value1, LONG value2) = 0;

protected:
    ~IOrlimHubTabHost() = default;
};
