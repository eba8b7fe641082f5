/*
 * Carries the plug-in through its life in the client and owns what the hub tab shows. initPlugin
 * fills the module's global service pointers and subscribes to state and theme changes; loggedIn
 * and onHubLoaded may come in either order, and the later of the two adds the tab.
 * onTabAreaRegistered then builds the tab manager, menu events manager and configuration observers
 * and starts the feature sets, whose state changes reach the panel through OnStateChanged.
 * loggedOut takes the tab away but keeps those objects, which last until stopPlugin, the next
 * registration or destruction.
 */
#include "plugin/callhistoryplugin.h"

#include "host/iids.h"
#include "host/iorlimhubtabhost.h"
#include "host/iorlimpluginhost.h"
#include "host/iorlimpluginruntime.h"
#include "lum/lumapp.h"
#include "lum/skincolorutils.h"
#include "orlimutils/configutils.h"
#include "orlimutils/stringutils.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/commands.h"
#include "plugin/configvaluechangedobserver.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "plugin/menueventsmanager.h"
#include "pluginutils/commandmanager.h"
#include "pluginutils/featuresetlifecyclelistener.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "pluginutils/notifiercallbackproxy.h"
#include "pluginutils/telephonyutils.h"
#include "resources/ids.h"
#include "tab/orlimcallhistorytabmanager.h"
#include "varnel/config.h"
#include "varnel/system.h"

namespace {

// One constant serves the subscription in loggedIn, the filter in OnExpireDaysChanged and the read
// in applyExpiryDays, so the three cannot drift apart.
constexpr char kExpireDaysKey[] = "Callhistory_Expire_Days";
constexpr char kThemeKey[] = "ThemeSchema";
constexpr char kShowRecentsTabKey[] = "ShowRecentsTab";
constexpr wchar_t kAccessibilitySkin[] = L"SKIN_ACCESSIBILITY_ENABLED";

// Null when there is no configuration service as well as when the service returns no value, so
// callers need one test for both.
std::shared_ptr<VarnelUnified::ConfigValue> configValue(const std::string& key) {
    auto config = GetConfigService();
    return config ? config->getConfigValue(key) : nullptr;
}

// Fetched anew on each use instead of being cached; null when the system service is missing.
std::shared_ptr<VarnelUnified::FeatureSetManager> featureSetManager() {
    auto system = GetSystemService();
    return system ? system->getFeatureSetManager() : nullptr;
}

// Used for logging. A state outside 0 to 4, such as the -1 OnStateChanged starts from, gives an
// empty string, so the result can be logged without a null test.
const wchar_t* featureSetStateName(std::int32_t state) {
    switch (state) {
    case 0: return L"Starting";
    case 1: return L"Started";
    case 2: return L"Stopping";
    case 3: return L"Stopped";
    case 4: return L"Inferred";
    default: return L"";
    }
}

// Does nothing without a current session. It only loads the resource: a panel that already exists
// must be told through RefreshSkin afterwards.
void loadSkin(const std::wstring& skin) {
    if (auto* app = CLumApp::GetCurrentSession()) app->LoadResource(g_resourceInstance, nullptr, skin.c_str());
}

void runClientCommand(const char* name, bool reset) {
    CommandManager::instance()->runCommandByName(name, std::make_shared<OrlimSelectionContextStruct>(reset));
}

}  // namespace

CCallHistoryPlugin::CCallHistoryPlugin()
    : m_featureSetListener(std::make_shared<FeatureSetLifecycleListener>("CallHistoryPlugin", g_featureSetIds)),
      m_callbackProxy(std::make_shared<NotifierCallbackProxy>()) {
    ++g_lockCount;
}

// The lock count stays: once a plug-in object existed the module is never unloaded.
CCallHistoryPlugin::~CCallHistoryPlugin() {
    // The callbacks connected through the proxy capture a raw this, so the proxy is let go before
    // the objects those callbacks work on.
    m_callbackProxy.reset();
    delete m_menuEventsManager;
    m_tabManager.reset();
    SysFreeString(mHubType);
}

HRESULT CCallHistoryPlugin::QueryInterface(REFIID riid, void** ppv) {
    // The null test must come first because the next step writes through ppv; clearing it there
    // means each refusal below leaves the caller with a null pointer.
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Until telephony is known to be there, the client may only initialise the plug-in.
    if (!TelephonyUtils::isDrovoOrP2PEnabled(g_serviceFactory) && !m_loggedin && riid != IID_IOrlimPlugin)
        return E_NOINTERFACE;
    // Each interface is a separate base subobject with its own vtable pointer, so the cast to the
    // matching base is needed: storing plain this would make the client call through the wrong
    // table.
    if (riid == IID_IUnknown || riid == IID_IOrlimPlugin)
        *ppv = static_cast<IOrlimPlugin*>(this);
    else if (riid == IID_IOrlimHubEvents)
        *ppv = static_cast<IOrlimHubEvents*>(this);
    else if (riid == IID_IOrlimToolbar)
        *ppv = static_cast<IOrlimToolbar*>(this);
    else if (riid == IID_IOrlimShellMenu)
        *ppv = static_cast<IOrlimShellMenu*>(this);
    else if (riid == IID_IOrlimMultilineEvents)
        *ppv = static_cast<IOrlimMultilineEvents*>(this);
    else if (riid == IID_IOrlimOwnerDrawMenuEvents)
        *ppv = static_cast<IOrlimOwnerDrawMenuEvents*>(this);
    else if (riid == IID_IOrlimShellMenuEvents && m_menuEventsManager) {
        // The manager's Release gives nothing back, so handing it out takes no reference either.
        *ppv = static_cast<IOrlimShellMenuEvents*>(m_menuEventsManager);
        return S_OK;
    } else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CCallHistoryPlugin::AddRef() { return ++m_refCount; }

ULONG CCallHistoryPlugin::Release() {
    // The new count is kept in a local because the object may be gone after the next line, and
    // reading m_refCount then would touch freed memory.
    ULONG count = --m_refCount;
    if (count == 0) delete this;
    return count;
}

// Running out of memory for the service name is the one failure reported. A missing host, runtime,
// service or session just skips the steps that need it, and the result is still S_OK.
HRESULT CCallHistoryPlugin::initPlugin(IOrlimPluginHost* host, IOrlimPluginRuntime* runtime) {
    g_host = host;
    g_runtime = runtime;
    BSTR factoryName = SysAllocString(L"OrlimServiceFactory");
    if (!factoryName) return E_OUTOFMEMORY;
    g_serviceFactory = runtime ? static_cast<VarnelUnified::ServiceFactory*>(runtime->getNamedObject(factoryName))
                               : nullptr;
    // The telephony and history services are looked up the same way.
    g_telephonyService = GetTelephonyService();
    // Set here once; onMultilineAvailable in the sinks tests it for null before use.
    g_communicationHistoryService = GetCommunicationHistoryService();
    SysFreeString(factoryName);

    if (auto manager = featureSetManager())
        if (auto featureSet = manager->getFeatureSet(VarnelUnified::kCallHistoryFeatureSet))
            if (auto notifier = featureSet->getStateChangedNotifier())
                m_stateChangedConnection = m_callbackProxy->connect(*notifier, [this] { OnStateChanged(); });

    // This identifier is what the tab notifications are matched against later. Without a host it
    // stays 0.
    if (g_host) m_pluginId = g_host->newIdentifier();

    if (auto* app = CLumApp::GetCurrentSession()) {
        // The skin name is ours to free once LoadResource has returned. Without a host it is null,
        // which SysFreeString accepts.
        BSTR skin = g_host ? g_host->getSkinName() : nullptr;
        app->LoadResource(g_resourceInstance, L"LUMRES.XML", skin);
        SysFreeString(skin);
    }

    if (auto theme = configValue(kThemeKey))
        if (auto notifier = theme->getChangedNotifier())
            m_themeConnection = m_callbackProxy->connect(*notifier, [this] { OnThemeChanged(); });

    // The theme skin goes on top of the base resource loaded above. On a first initialisation
    // there is no tab manager yet, so RefreshSkin matters only if a tab area was registered
    // earlier.
    if (!SkinColorUtils::IsDefaultTheme()) {
        loadSkin(SkinColorUtils::GetCurrentThemeSkinRes());
        if (m_tabManager && m_tabManager->GetPanel()) m_tabManager->GetPanel()->RefreshSkin();
    }

    // Comes after the base and theme skins, so the accessibility skin is the last one loaded when
    // both apply.
    if (g_serviceFactory) {
        auto accessibility = configValue(CHSUtils::getAccessiblePresenceKey());
        if (accessibility && accessibility->getValue() == CHSUtils::getEnableAccessiblePresenceValue())
            loadSkin(kAccessibilitySkin);
    }
    return S_OK;
}

HRESULT CCallHistoryPlugin::startPlugin() {
    CH_TRACE_ENTRY("CCallHistoryPlugin::startPlugin");
    // This call adds no tab: the flag feeds log lines, while the tab itself comes from loggedIn or
    // onHubLoaded.
    m_started = true;
    if (m_loggedin && m_hubLoaded)
        CH_LOG(5, "CCallHistoryPlugin::startPlugin", "OnLoggedIn and OnHubLoaded already recieved, initializing UI");
    return S_OK;
}

HRESULT CCallHistoryPlugin::loggedIn() {
    // Both conditions are tested at each login. If either fails, m_loggedin is left as it was and
    // a tab added earlier is taken away again.
    if (TelephonyUtils::isDrovoOrP2PEnabled(g_serviceFactory) && IsRecentsTabShown()) {
        CH_TRACE_ENTRY("CCallHistoryPlugin::loggedIn");
        m_loggedin = true;
        // loggedOut removes this command by its name, so the name there and the command's own must
        // stay the same.
        CommandManager::instance()->addCommand(new SelectCallHisotryTabCommand(this));
        if (m_hubLoaded) {
            CH_LOG(5, "CCallHistoryPlugin::loggedIn", "Adding the Communication History Tab to Hub");
            InitialiseCallHistoryTab();
        }
        // Drops the subscription of an earlier login first; a second loggedIn without a loggedOut
        // between would otherwise apply each expiry change twice.
        disconnect(m_expireDaysConnection);
        if (auto expireDays = configValue(kExpireDaysKey))
            if (auto notifier = expireDays->getChangedNotifier())
                m_expireDaysConnection =
                    m_callbackProxy->connect(*notifier, [this] { OnExpireDaysChanged(kExpireDaysKey); });
    } else if (m_tabAdded) {
        RemoveCallHistoryTab();
    }
    return S_OK;
}

// Shown unless the setting says otherwise: a missing service or value counts as shown, and only a
// text equal to FALSEStr, ignoring case, hides the tab.
bool CCallHistoryPlugin::IsRecentsTabShown() const {
    auto value = configValue(kShowRecentsTabKey);
    return !(value && orlim::caseInsensitiveStringEquals(value->getValue(), ConfigUtils::FALSEStr()));
}

HRESULT CCallHistoryPlugin::onHubLoaded(ULONG hubId, const wchar_t* hubType, HWND hubWindow) {
    CH_LOG(5, "CCallHistoryPlugin::onHubLoaded", "OnHubLoaded received, hubID: ", hubId, ", hubType: ", hubType);
    // The window is taken from each call, but the identifier and type only from the first. After a
    // call with hub 7, a call with hub 9 replaces g_hubWindow, then returns with mHubID still 7
    // and adds no second tab.
    g_hubWindow = hubWindow;
    if (mHubID != 0) return S_OK;
    mHubID = hubId;
    SysFreeString(mHubType);
    // A null type is stored as an empty string, so the later logging and addTab calls get a string
    // instead of null, provided the allocation succeeds.
    mHubType = SysAllocString(hubType ? hubType : L"");
    m_hubLoaded = true;
    if (m_loggedin) {
        CH_LOG(5, "CCallHistoryPlugin::onHubLoaded", "Adding the Communication History Tab to Hub");
        InitialiseCallHistoryTab();
        if (m_loggedin && m_started)
            CH_LOG(5, "CCallHistoryPlugin::onHubLoaded", "OnLoggedIn and StartPlugin already received, initializing UI");
    }
    return S_OK;
}

HRESULT CCallHistoryPlugin::InitialiseCallHistoryTab() {
    // Telephony being off is not an error here: the answer is S_OK with no tab added and
    // m_tabAdded unchanged.
    if (!TelephonyUtils::isDrovoOrP2PEnabled(g_serviceFactory)) return S_OK;
    IOrlimHubTabHost* tabHost = nullptr;
    // Without a host the result is E_FAIL, and a host that reports success with a null pointer
    // becomes E_NOINTERFACE, so past the next line tabHost can be used and must be released.
    HRESULT hr = g_host ? g_host->QueryInterface(IID_IOrlimHubTabHost, reinterpret_cast<void**>(&tabHost)) : E_FAIL;
    if (FAILED(hr) || !tabHost) return FAILED(hr) ? hr : E_NOINTERFACE;
    CH_LOG(5, "CCallHistoryPlugin::InitialiseCallHistoryTab", "Adding Call History hub tab, mHubID: ", mHubID,
           ", mHubType: ", mHubType);
    std::wstring title = LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrCalls);
    HubTabInfo info{};
    info.title = SysAllocString(title.c_str());
    info.secondText = nullptr;
    info.icon = res::kPicTabIcon;
    info.dockedIcon = res::kPicDockedIcon;
    info.resourceInstance = g_resourceInstance;
    info.flag = true;
    BSTR tabName = SysAllocString(L"CallHistory");
    // The title and tab name still belong to this method after the call and are freed below.
    // mHubType is only lent from the member and must not be freed here.
    tabHost->addTab(mHubID, mHubType, m_pluginId, tabName, info, 2, 0);
    m_tabAdded = true;
    tabHost->Release();
    SysFreeString(tabName);
    SysFreeString(info.title);
    return S_OK;
}

HRESULT CCallHistoryPlugin::onTabAreaRegistered(LONG pluginId, LONG, HWND tabParent, HWND detailParent) {
    CH_TRACE_ENTRY("CCallHistoryPlugin::onTabAreaRegistered");
    // Registrations for other plug-ins' tabs arrive here too and are ignored.
    if (pluginId != m_pluginId) return S_OK;
    if (tabParent) {
        // An earlier registration's contents go first: its observers would keep the old tab manager
        // alive and answer every change twice.
        removeConfigObservers();
        // Must follow removeConfigObservers, which needs the observer pointers that this call
        // clears.
        releaseTabContents();
        m_tabManager = std::make_shared<OrlimCallHistoryTabManager>();
        if (auto system = GetSystemService()) m_tabManager->m_presenceStyleFlag = system->isNewPresenceStyle();
        m_tabManager->Create(tabParent, m_pluginId, mHubID, GetContactService());

        // Owned through a raw pointer and deleted in releaseTabContents. From here on
        // QueryInterface can hand out IOrlimShellMenuEvents.
        m_menuEventsManager = new MenuEventsManager(g_host, g_host ? g_host->newIdentifier() : 0, L"Delete",
                                                    L"CallHistoryDeleteCommand", m_tabManager);

        auto accessibility = configValue(CHSUtils::getAccessiblePresenceKey());
        // Created even when the configuration value is missing; it is then simply not registered
        // anywhere.
        m_accessibilityObserver = std::make_shared<ConfigValueChangedObserver>(accessibility);
        if (accessibility) accessibility->addObserver(m_accessibilityObserver);

        auto photos = configValue(CHSUtils::getShowPhotosKey());
        // Without a configuration service the panel still gets its expiry (none) and its first tick.
        applyExpiryDays();
        m_photosObserver = std::make_shared<ConfigValueChangedObserver>(photos, m_tabManager);
        if (photos) photos->addObserver(m_photosObserver);
    }
    // Tested after the tab part, so one call carrying both windows builds the panel and then its
    // detail view. HasDetailView keeps a repeated registration from creating a second view.
    if (detailParent && m_tabManager && m_tabManager->GetPanel() && !m_tabManager->GetPanel()->HasDetailView())
        m_tabManager->GetPanel()->CreateDetailView(detailParent);

    CH_LOG(5, "CCallHistoryPlugin::onTabAreaRegistered", "Start Call history featureset");
    if (auto manager = featureSetManager()) manager->startFeatureSets(g_featureSetIds, m_featureSetListener);
    return S_OK;
}

void CCallHistoryPlugin::applyExpiryDays() {
    auto value = configValue(kExpireDaysKey);
    // A missing value is converted from an empty string. The result is 16 bits wide, so it lies
    // between 0 and 65535 days.
    std::uint16_t days = orlim::toUnsignedShort(value ? value->getValue() : std::string());
    if (m_tabManager && m_tabManager->GetPanel()) {
        m_tabManager->GetPanel()->SetExpiryDays(days);
        // Runs one timer tick at once, so the new expiry does not wait for the panel's next
        // regular one.
        m_tabManager->GetPanel()->onTimerFired(0);
    }
}

void CCallHistoryPlugin::OnStateChanged() {
    // Stays -1 when the manager or feature set cannot be reached, which counts as not running and
    // is logged with an empty name.
    std::int32_t state = -1;
    if (auto manager = featureSetManager())
        if (auto featureSet = manager->getFeatureSet(VarnelUnified::kCallHistoryFeatureSet))
            state = featureSet->getState();
    CH_LOG(5, "CCallHistoryPlugin::OnStateChanged", "Call history featureset started and m_loggedin:", m_loggedin,
           " status:", featureSetStateName(state));
    const bool running = state == static_cast<std::int32_t>(VarnelUnified::FeatureSetState::Starting) ||
                         state == static_cast<std::int32_t>(VarnelUnified::FeatureSetState::Started);
    // The panel is told once per start. On Starting it is notified and the flag set; the Started
    // that follows finds the flag set and is skipped. loggedOut clears the flag, so the next login
    // notifies again.
    if (running && m_tabManager && !m_tabManager->m_featureSetStarted) {
        if (auto panel = m_tabManager->GetPanel()) panel->CallHistoryFeatureSetStarted();
        m_tabManager->m_featureSetStarted = true;
    }
}

HRESULT CCallHistoryPlugin::onTabSelected(LONG pluginId, LONG) {
    if (pluginId != m_pluginId) return S_OK;
    m_tabActive = true;
    if (m_tabManager && m_tabManager->GetPanel()) m_tabManager->GetPanel()->onTabSelected();
    runClientCommand("HubWindowShowDialpad", false);
    // The two commands run on deselection as well; the difference is this flag, true here and
    // false there.
    runClientCommand("StandardPanelRestoreDialpadIcon", true);
    return S_OK;
}

HRESULT CCallHistoryPlugin::onTabDeselected(LONG pluginId, LONG) {
    if (pluginId != m_pluginId) return S_OK;
    m_tabActive = false;
    if (m_tabManager) {
        if (IOrlimHubTabHost* tabHost = m_tabManager->GetTabHost()) {
            // Leaving the tab clears the badge: the count goes to 0 and the text is rebuilt for 0.
            // The text belongs to this method and is freed after use.
            tabHost->setBadgeCount(mHubID, m_pluginId, 0);
            BSTR text = m_tabManager->BuildBadgeText(0);
            tabHost->setBadgeText(mHubID, m_pluginId, text);
            SysFreeString(text);
        }
        if (auto panel = m_tabManager->GetPanel()) panel->onTabDeselected();
    }
    runClientCommand("HubWindowShowDialpad", false);
    runClientCommand("StandardPanelRestoreDialpadIcon", false);
    return S_OK;
}

HRESULT CCallHistoryPlugin::loggedOut() {
    if (!m_loggedin) return S_OK;
    CH_TRACE_ENTRY("CCallHistoryPlugin::loggedOut");
    CommandManager::instance()->removeCommandByName("SelectCallHisotryTab");
    disconnect(m_expireDaysConnection);
    // m_hubLoaded, mHubID and mHubType are kept, so the next loggedIn can add the tab at once
    // without another onHubLoaded.
    m_loggedin = false;
    stopFeatureSets();
    if (m_tabManager) {
        if (auto panel = m_tabManager->GetPanel()) panel->CallHistoryFeatureSetStopped();
        m_tabManager->m_featureSetStarted = false;
    }
    RemoveCallHistoryTab();
    return S_OK;
}

void CCallHistoryPlugin::stopFeatureSets() {
    if (auto manager = featureSetManager()) manager->stopFeatureSets(g_featureSetIds, m_featureSetListener);
}

void CCallHistoryPlugin::RemoveCallHistoryTab() {
    // Empties the panel but leaves it and the tab manager in place; releaseTabContents is what
    // drops them.
    if (m_tabManager && m_tabManager->GetPanel()) m_tabManager->GetPanel()->DeleteAllRows();
    IOrlimHubTabHost* tabHost = nullptr;
    if (g_host && SUCCEEDED(g_host->QueryInterface(IID_IOrlimHubTabHost, reinterpret_cast<void**>(&tabHost))) &&
        tabHost) {
        tabHost->removeTab(mHubID, m_pluginId);
        tabHost->Release();
    }
    // Cleared even if the host could not be reached, so loggedIn will not try to remove the tab
    // again.
    m_tabAdded = false;
}

HRESULT CCallHistoryPlugin::stopPlugin(LONG) {
    if (g_serviceFactory) {
        // Has to run while the observer pointers are still held, hence before releaseTabContents
        // below.
        removeConfigObservers();
        // After a loggedOut the feature sets are already stopped and m_loggedin is false, so they
        // are not stopped twice.
        if (m_loggedin) stopFeatureSets();
        disconnect(m_stateChangedConnection);
        disconnect(m_themeConnection);
    }
    releaseTabContents();
    // Comes after the tab contents are released, so the panel does not outlive our hold on the
    // resources it was skinned from.
    if (auto* app = CLumApp::GetCurrentSession()) app->UnloadResource(g_resourceInstance);
    return S_OK;
}

void CCallHistoryPlugin::removeConfigObservers() {
    // The value is looked up again by key, since only the observer is kept. Without a
    // configuration service there is nothing to unregister from.
    if (m_accessibilityObserver)
        if (auto accessibility = configValue(CHSUtils::getAccessiblePresenceKey()))
            accessibility->removeObserver(m_accessibilityObserver);
    if (m_photosObserver)
        if (auto photos = configValue(CHSUtils::getShowPhotosKey())) photos->removeObserver(m_photosObserver);
}

void CCallHistoryPlugin::releaseTabContents() {
    delete m_menuEventsManager;
    // The null is needed: the destructor deletes this pointer again, and QueryInterface uses it to
    // tell whether a manager exists. It also makes a second call here harmless.
    m_menuEventsManager = nullptr;
    m_accessibilityObserver.reset();
    m_photosObserver.reset();
    m_tabManager.reset();
}

void CCallHistoryPlugin::OnThemeChanged() {
    // The skin is loaded before the panel refreshes, as RefreshSkin would otherwise work from the
    // old one. Unlike initPlugin, this also loads when the theme changes back to the default.
    loadSkin(SkinColorUtils::GetCurrentThemeSkinRes());
    if (m_tabManager && m_tabManager->GetPanel()) m_tabManager->GetPanel()->RefreshSkin();
}

void CCallHistoryPlugin::OnExpireDaysChanged(const std::string& key) {
    // Compares contents, not addresses. Our own subscription passes the matching key, so this only
    // filters other callers.
    if (key != kExpireDaysKey) return;
    applyExpiryDays();
}

void CCallHistoryPlugin::disconnect(std::weak_ptr<VarnelUnified::NotifierConnection>& connection) {
    // Locking keeps the registration alive for the two calls that follow. A connection that was
    // never made or has already expired falls through to the reset, so callers need no test.
    if (auto registration = connection.lock())
        if (registration->isConnected()) registration->disconnect();
    connection.reset();
}

HRESULT CCallHistoryPlugin::reserved11(std::shared_ptr<void> object, LONG, bool* result) {
    // The output is optional; when given, it is set to false so the caller does not read an unset
    // value.
    if (result) *result = false;
    object.reset();
    return S_OK;
}

HRESULT CCallHistoryPlugin::reserved8(LONG, LONG, std::shared_ptr<void> object) {
    object.reset();
    return S_OK;
}
