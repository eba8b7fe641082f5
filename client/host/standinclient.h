// The stand-in client: its host object, runtime and services, the loaded module and the plug-in
// object, and the steps by which the client drives the plug-in (the same ones the real client
// takes). Tests and the simulator both act through this class. UI thread.
#pragma once

#include <memory>
#include <string>

#include "client/host/hostobject.h"
#include "client/host/pluginmodule.h"
#include "client/services/services.h"
#include "host/iorlimplugin.h"
#include "host/iorlimpluginruntime.h"

namespace client {

class Runtime : public IOrlimPluginRuntime {
public:
    explicit Runtime(VarnelUnified::ServiceFactory* factory) : m_factory(factory) {}
    LANGID getUiLanguage() override;
    void* getNamedObject(BSTR name) override;
    void setServiceFactoryAvailable(bool on) { m_available = on; }

private:
    VarnelUnified::ServiceFactory* m_factory;
    bool m_available = true;
};

class StandInClient {
public:
    struct Options {
        std::string modulePath;
        PluginModule::Copy copy = PluginModule::Copy::Shared;
        // The services of an earlier session to carry on with (a new set when null).
        std::shared_ptr<ServiceFactoryImpl> services = nullptr;
    };

    explicit StandInClient(Options options);
    ~StandInClient();
    StandInClient(const StandInClient&) = delete;
    StandInClient& operator=(const StandInClient&) = delete;

    // Creates the plug-in object through the module's class factory. False when that failed.
    bool createPlugin();

    // The client's lifecycle calls. Each returns the plug-in's HRESULT (E_NOINTERFACE when the
    // plug-in does not answer the interface the call needs); the steps pump the UI queue after.
    HRESULT init();
    HRESULT start();
    HRESULT login(bool telephony = true);
    HRESULT logout();
    HRESULT hubLoaded(ULONG hubId, const std::wstring& hubType, HWND hubWindow);
    HRESULT tabAreaRegistered(HWND tabParent, HWND detailParent, LONG pluginId = -1);
    HRESULT tabSelected(LONG pluginId = -1);
    HRESULT tabDeselected(LONG pluginId = -1);
    HRESULT stop();
    // Releases the plug-in and tears the module's registrations down; the module stays loaded.
    void shutdown();

    // The plug-in id the module chose at init (the first identifier the host handed out).
    LONG pluginId() const { return m_pluginId; }
    IOrlimPlugin* plugin() const { return m_plugin; }
    template <class Interface>
    Interface* query(const IID& iid) const;

    void pump();

    PluginModule& module() { return m_module; }
    HostObject& host() { return m_host; }
    Runtime& runtime() { return m_runtime; }
    ServiceFactoryImpl& services() { return *m_services; }
    std::shared_ptr<ServiceFactoryImpl> sharedServices() const { return m_services; }

private:
    Options m_options;
    std::shared_ptr<ServiceFactoryImpl> m_services;
    HostObject m_host;
    Runtime m_runtime;
    PluginModule m_module;
    IOrlimPlugin* m_plugin = nullptr;
    LONG m_pluginId = 0;
};

template <class Interface>
Interface* StandInClient::query(const IID& iid) const {
    void* out = nullptr;
    if (!m_plugin || FAILED(m_plugin->QueryInterface(iid, &out))) return nullptr;
    return static_cast<Interface*>(out);
}

}  // namespace client
