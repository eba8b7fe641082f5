/*
 * Implements the COM class factory that creates the plug-in object. DllGetClassObject makes a
 * factory and raises g_lockCount; the factory's last Release lowers it again.
 */
#include "plugin/pluginfactory.h"

#include <new>

#include "plugin/callhistoryplugin.h"
#include "plugin/globals.h"

HRESULT CPluginFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    // The out pointer is cleared first, so a refused caller never holds a stale address.
    return E_NOINTERFACE;
}

ULONG CPluginFactory::AddRef() { return ++m_refCount; }

ULONG CPluginFactory::Release() {
    // The count is kept in a local because the member is gone after delete.
    ULONG count = --m_refCount;
    if (count == 0) {
        --g_lockCount;
        delete this;
    }
    return count;
}

HRESULT CPluginFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Aggregation is refused, so an outer object gets null and an error.
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* plugin = new (std::nothrow) CCallHistoryPlugin();
    if (!plugin) return E_OUTOFMEMORY;
    // The object lives as long as the references the query hands out.
    plugin->AddRef();
    HRESULT hr = plugin->QueryInterface(riid, ppv);
    plugin->Release();
    return hr;
}

HRESULT CPluginFactory::LockServer(BOOL) { return E_NOTIMPL; }
