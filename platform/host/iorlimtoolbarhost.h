// The client's toolbar host: the module names its toolbars and the client fills them with buttons
// (reported back through IOrlimToolbar). Implemented by the client; UI thread.
#pragma once

#include <memory>

#include "com/bstr.h"
#include "com/com.h"
#include "pluginutils/selectioncontext.h"
#include "win/win.h"

namespace VarnelUnified {
class CommunicationHistoryItem;
}

struct IOrlimToolbarHost : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE createToolbar(LONG toolbarId, SelectionContext context, LONG value1,
                                                    BSTR toolbarName, LONG value2) = 0;
    virtual HRESULT STDMETHODCALLTYPE updateToolbar(LONG toolbarId, BSTR toolbarName,
                                                    std::shared_ptr<VarnelUnified::CommunicationHistoryItem> record,
                                                    SelectionContext context, LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE clickToolbarButton(LONG buttonId, LONG toolbarId, SelectionContext context,
                                                         RECT rect, LONG value, HWND owner) = 0;

protected:
    ~IOrlimToolbarHost() = default;
};
