// One message box of the client, asked for on behalf of a panel window: the strings it is filled with
// are freed however it ends. UI thread; showing is modal.
#pragma once

#include "com/bstr.h"
#include "host/iids.h"
#include "host/iorlimmessageboxhost.h"
#include "plugin/globals.h"

class HostMessageBox {
public:
    HostMessageBox() = default;
    HostMessageBox(const HostMessageBox&) = delete;
    HostMessageBox& operator=(const HostMessageBox&) = delete;
    ~HostMessageBox() {
        SysFreeString(params.caption);
        SysFreeString(params.heading);
        SysFreeString(params.body);
        SysFreeString(params.checkBoxText);
    }

    // Shows the box owned by `owner` and waits; E_NOINTERFACE when the client has no message box.
    HRESULT Show(HWND owner, LONG& result) const {
        IOrlimMessageBoxHost* messageBox = nullptr;
        if (!g_host ||
            FAILED(g_host->QueryInterface(IID_IOrlimMessageBoxHost, reinterpret_cast<void**>(&messageBox))) ||
            !messageBox)
            return E_NOINTERFACE;
        const HRESULT shown = messageBox->showMessageBox(0, owner, &params, 0, &result, 0);
        messageBox->Release();
        return shown;
    }

    OrlimMessageBoxParams params{};
};
