// The client's message box. Implemented by the client, obtained by QueryInterface on the host
// object; UI thread; modal: returns when the user closes the box.
#pragma once

#include "com/bstr.h"
#include "com/com.h"
#include "win/win.h"

struct OrlimMessageBoxParams {
    BSTR caption;
    BSTR heading;
    BSTR body;
    BSTR checkBoxText;
    bool checkBoxShown;
    LONG value1;
    LONG buttonSet;
    LONG value3;
    BSTR buttonTexts[4];
};

struct IOrlimMessageBoxHost : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE showMessageBox(LONG value1, HWND owner, const OrlimMessageBoxParams* params,
                                                     LONG value2, LONG* result, LONG value3) = 0;

protected:
    ~IOrlimMessageBoxHost() = default;
};
