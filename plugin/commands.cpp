/*
 * Brings the plug-in's hub tab to the front through the host's tab interface, and does nothing if
 * that tab is already active.
 */
#include "plugin/commands.h"

#include "host/iids.h"
#include "host/iorlimhubtabhost.h"
#include "plugin/callhistoryplugin.h"
#include "plugin/globals.h"

void SelectCallHisotryTabCommand::execute(std::shared_ptr<OrlimSelectionContextStruct> context) {
    context.reset();
    if (!m_plugin || m_plugin->isTabActive() || !g_host) return;
    IOrlimHubTabHost* tabHost = nullptr;
    if (SUCCEEDED(g_host->QueryInterface(IID_IOrlimHubTabHost, reinterpret_cast<void**>(&tabHost))) && tabHost) {
        tabHost->selectTab(m_plugin->hubId(), m_plugin->pluginId(), 1, 0);
        // QueryInterface handed out a counted reference, which is given back here.
        tabHost->Release();
    }
}
