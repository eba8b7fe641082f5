// The module's class factory: makes the plug-in object for the client.
#pragma once

#include <atomic>

#include "com/com.h"

class CPluginFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

    virtual ~CPluginFactory() = default;

private:
    std::atomic<ULONG> m_refCount{0};
};
