// The client's host object, handed to the module by initPlugin. Implemented by the client; called on
// the UI thread except the log operations, which any thread may call. Not reference-counted by the
// module (it lives as long as the client).
#pragma once

#include <string>

#include "com/bstr.h"
#include "com/com.h"

struct IOrlimPluginHost : IUnknown {
    // 3: a new identifier on every call (plug-in id, menu item, toolbars, popup menu).
    virtual LONG STDMETHODCALLTYPE newIdentifier() = 0;
    // 4: name of the skin resource in force; the caller frees the string.
    virtual BSTR STDMETHODCALLTYPE getSkinName() = 0;
    // 5: caption for the module's message boxes; the caller frees the string.
    virtual BSTR STDMETHODCALLTYPE getMessageBoxCaption() = 0;
    // 6 to 10: not used by the module.
    virtual HRESULT STDMETHODCALLTYPE reserved6() = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved7() = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved8() = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved9() = 0;
    virtual HRESULT STDMETHODCALLTYPE reserved10() = 0;
    // 11: one diagnostic line. `file` is the source path, `module` the module's file name.
    virtual void STDMETHODCALLTYPE log(int level, const char* file, std::string module, int line,
                                       const char* function, const std::wstring& message) = 0;
    // 12: the log copy of a UI trace record; same arguments as log.
    virtual void STDMETHODCALLTYPE logUiTrace(int level, const char* file, std::string module, int line,
                                              const char* function, const std::wstring& message) = 0;
    // 13, 14: asked before every line, so they may change at any time.
    virtual bool STDMETHODCALLTYPE isLogEnabled(int level) = 0;
    virtual bool STDMETHODCALLTYPE isUiTraceEnabled() = 0;

protected:
    ~IOrlimPluginHost() = default;
};
