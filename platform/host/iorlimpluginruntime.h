// The client's runtime: named objects and the UI language. A plain virtual interface (not COM),
// implemented by the client, handed to the module by initPlugin; UI thread. Not owned by the module
// (it lives as long as the client).
#pragma once

#include "com/bstr.h"
#include "com/com.h"

// A Windows language id: the primary language in the low 10 bits (LANG_ARABIC 1, LANG_HEBREW 13,
// LANG_ENGLISH 9), the sublanguage above them (0x0401 Arabic, 0x040D Hebrew, 0x0409 English).
using LANGID = WORD;

struct IOrlimPluginRuntime {
    // The client's current UI language.
    virtual LANGID getUiLanguage() = 0;
    // The object registered under `name`, or null. "OrlimServiceFactory" gives the
    // VarnelUnified::ServiceFactory. Not owned by the caller.
    virtual void* getNamedObject(BSTR name) = 0;

protected:
    ~IOrlimPluginRuntime() = default;
};
