// The client's runtime: named objects and the UI language. A plain virtual interface (not COM),
// implemented by the client, handed to the module by initPlugin; UI thread.
#pragma once

#include <string>

#include "com/bstr.h"

struct IOrlimPluginRuntime {
    // The client's UI language tag ("EN", "DE", "PT-BR", ...).
    virtual std::wstring getUiLanguage() = 0;
    // The object registered under `name`, or null. "OrlimServiceFactory" gives the
    // VarnelUnified::ServiceFactory. Not owned by the caller.
    virtual void* getNamedObject(BSTR name) = 0;

protected:
    ~IOrlimPluginRuntime() = default;
};
