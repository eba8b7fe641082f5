#include "detailview/orlimcallhistorydetailview.h"

#include "item/displaytext.h"
#include "lum/lumapp.h"
#include "lum/lumcroppedimage.h"
#include "lum/lumwindow.h"
#include "lum/skincolorutils.h"
#include "orlimutils/fileutils.h"
#include "panel/orlimcallhistorypanel.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/lumcroppedimagebinding.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "pluginutils/notifiercallbackproxy.h"
#include "resources/ids.h"
#include "tab/orlimcallhistorytabmanager.h"

namespace {

constexpr UINT kDefaultDpi = 96;
constexpr int kAvatarSize = 36;
constexpr int kAvatarPhotoSize = 100;
constexpr std::uint32_t kMissedColor = 0xFFFF5C4A;
constexpr int kCallKindColorIndex = 13;

constexpr std::array<UINT, 7> kPictureIds = {
    res::kPicSelfAvatar100,          res::kPicSelfAvatarOutline100,   res::kPicPresenceInAMeeting100,
    res::kPicPresenceOnACall100,     res::kPicPresencePresenting100,  res::kPicPresenceDoNotDisturb100,
    res::kPicPresenceOutOfOffice100,
};

std::wstring property(const OrlimSelectionContextStruct& context, const wchar_t* key) {
    auto it = context.contextProperties.find(key);
    return it == context.contextProperties.end() ? std::wstring() : it->second;
}

void show(HWND window, bool visible) {
    if (window) lumShowWindow(window, visible ? TRUE : FALSE);
}

void setAccessibleText(HWND window, const std::wstring& text) {
    if (window) lumSendMessage(window, LUM_WM_SETACCTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

OrlimCallHistoryDetailView::OrlimCallHistoryDetailView(IOrlimPluginHost* logger)
    : m_logger(logger), m_callbackProxy(std::make_shared<NotifierCallbackProxy>()) {}

OrlimCallHistoryDetailView::~OrlimCallHistoryDetailView() {
    CancelInsightsSubscription();
    m_avatarBinding.reset();
    if (m_avatarImage) m_avatarImage->UnsubclassWindow();
    m_callbackProxy.reset();
}

bool OrlimCallHistoryDetailView::Create(HWND parent) {
    HWND window = nullptr;
    return lumCreateByObjectID(&window, parent, g_moduleInstance, res::kObjDetailView, this, 0) && window;
}

BOOL OrlimCallHistoryDetailView::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult,
                                                      DWORD) {
    switch (uMsg) {
    case WM_CREATE:
        lResult = OnCreate();
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;  // the toolkit goes on destroying
    case LUM_WM_DPICHANGED:
        OnZoomed();
        lResult = 0;
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // The actions belong to the client's detail toolbar; nothing to do until it reports them.
        case res::kIdDetailAddContact:
        case res::kIdDetailChat:
        case res::kIdDetailCall:
        case res::kIdDetailSplitCall:
        case res::kIdDetailVistrel:
            lResult = 0;
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

LRESULT OrlimCallHistoryDetailView::OnCreate() {
    constexpr const char* kFunction = "OrlimCallHistoryDetailView::OnCreate";
    if (m_logger) CH_LOG(6, kFunction, "-->");
    m_nameText = GetDlgItem(res::kIdDetailName);
    m_presenceButton = GetDlgItem(res::kIdDetailPresence);
    m_durationText = GetDlgItem(res::kIdDetailDuration);
    m_callKindText = GetDlgItem(res::kIdDetailCallKind);
    m_dateText = GetDlgItem(res::kIdDetailDate);
    m_timeText = GetDlgItem(res::kIdDetailTime);
    m_addContactButton = GetDlgItem(res::kIdDetailAddContact);
    m_chatButton = GetDlgItem(res::kIdDetailChat);
    m_callButton = GetDlgItem(res::kIdDetailCall);
    m_splitCallButton = GetDlgItem(res::kIdDetailSplitCall);
    m_contentPane = GetDlgItem(res::kIdDetailContent);
    m_blankPane = GetDlgItem(res::kIdDetailBlankPane);
    m_vistrelButton = GetDlgItem(res::kIdDetailVistrel);
    // The layout's presence line is a placeholder; it stays empty until a presence is known.
    if (m_presenceButton.m_hWnd) m_presenceButton.SetWindowText(L"");

    m_callHidden = m_chatHidden = m_addContactHidden = true;
    m_callEnabled = m_chatEnabled = m_addContactEnabled = false;
    m_plainCallMode = true;
    UpdateActionButtons();

    m_avatarImage = std::make_shared<LumCroppedImage>(true);
    if (HWND avatar = GetDlgItem(res::kIdDetailAvatar)) m_avatarImage->SubclassWindow(avatar);
    m_avatarImage->setSize(kAvatarSize);
    const UINT dpi = CurrentDpi();
    LoadPictures(dpi);
    m_avatarImage->setDefaultAvatarImage(m_defaultAvatar);

    const std::string representation = FileUtils::getDpiAppropriateAvatarIdentifier(dpi, kAvatarPhotoSize);
    if (const auto panel = m_tabManager ? m_tabManager->GetPanel() : nullptr) {
        m_presenceStyleFlag = m_tabManager->m_presenceStyleFlag;
        m_avatarBinding = std::make_shared<LumCroppedImageBinding>(
            m_avatarImage, representation,
            [this](const std::shared_ptr<VarnelUnified::Presence>& presence, bool focused) {
                return GetPresencePicture(presence, focused);
            },
            [this](const std::shared_ptr<VarnelUnified::Presence>& presence) { return GetOutOfOfficePicture(presence); },
            panel->GetContactService());
    }
    m_addContactTooltip = LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrAddToContacts);
    if (m_logger) {
        CH_TRACE_ACTION(m_hWnd, L"MESSAGE", 0, L"OrlimCallHistoryDetailView oncreate.", kFunction);
        CH_LOG(6, kFunction, "<--");
    }
    return 0;
}

void OrlimCallHistoryDetailView::OnDestroy() {
    m_avatarBinding.reset();
    if (m_avatarImage) m_avatarImage->UnsubclassWindow();
    CancelInsightsSubscription();
    if (m_logger)
        CH_TRACE_ACTION(m_hWnd, L"MESSAGE", 0, L"OrlimCallHistoryDetailView OnDestroy.",
                        "OrlimCallHistoryDetailView::OnDestroy");
}

UINT OrlimCallHistoryDetailView::CurrentDpi() const {
    const UINT dpi = lumGetDPI(m_hWnd);
    return dpi == 0 ? kDefaultDpi : dpi;
}

void OrlimCallHistoryDetailView::OnZoomed() {
    LoadPictures(CurrentDpi());
    if (m_avatarImage) m_avatarImage->setDefaultAvatarImage(m_defaultAvatar);
    if (m_logger)
        CH_TRACE_ACTION(m_hWnd, L"MESSAGE", 0, L"OrlimCallHistoryDetailView onZoomed.",
                        "OrlimCallHistoryDetailView::OnZoomed");
}

void OrlimCallHistoryDetailView::LoadPictures(UINT dpi) {
    CLumApp* app = CLumApp::GetCurrentSession();
    if (!app) return;
    m_defaultAvatar = app->LoadPicture(g_resourceInstance, res::kPicAvatarSpace100, dpi);
    for (std::size_t i = 0; i < kPictureIds.size(); ++i) m_pictures[i] = app->LoadPicture(g_resourceInstance, kPictureIds[i], dpi);
    if (m_noContactAvatar) m_noContactAvatar = app->LoadPicture(g_resourceInstance, res::kPicAvatar100, dpi);
}

void OrlimCallHistoryDetailView::ShowRecord(const SelectionContext& context) {
    if (!context) return;
    if (m_blankPane.m_hWnd && (lumGetStyle(m_blankPane) & WS_VISIBLE)) show(m_blankPane, false);

    const OrlimSelectedItem& item = context->selectedItems.empty() ? context->defaultItem : context->selectedItems.front();
    m_currentContact = item.contact;

    const std::string oldUri = m_previousContact ? m_previousContact->getUri() : std::string("initial");
    const std::string newUri = m_currentContact ? m_currentContact->getUri() : std::string();
    // Contacts without a URI are told apart by object: two callers known only by their numbers are
    // two people, and the avatar must not keep showing the first.
    const bool otherPerson = newUri != oldUri || (newUri.empty() && m_currentContact != m_previousContact);
    if (m_currentContact && otherPerson) {
        if (m_avatarImage) m_avatarImage->setDefaultAvatarImage(m_defaultAvatar);
        ConnectAvatar();
        if (m_presenceStyleFlag) {
            CancelInsightsSubscription();
            m_currentContact->requestVistrelData(true);
            SubscribeInsights();
        }
    }

    if (!m_currentContact) {
        // Nobody to follow: the last contact's changes must not reach this record's avatar.
        ConnectAvatar();
        CancelInsightsSubscription();
        SetInsightsButtonVisible(std::string());
        SetNameText(std::string(), std::wstring());
        if (!m_noContactAvatar)
            if (CLumApp* app = CLumApp::GetCurrentSession())
                m_noContactAvatar = app->LoadPicture(g_resourceInstance, res::kPicAvatar100, CurrentDpi());
        if (m_avatarImage) {
            m_avatarImage->freeImage();
            m_avatarImage->setDefaultAvatarImage(m_noContactAvatar);
            m_avatarImage->setInitialAndColor(L"", 0);
        }
        if (m_presenceButton.m_hWnd) {
            m_presenceButton.SetForePic(LumPicture());
            m_presenceButton.SetWindowText(L"");
        }
    } else {
        SetNameText(m_currentContact->getDisplayName(), property(*context, L"CallNumber"));
    }

    SetCallTypeText(property(*context, L"CallTypeString"));
    if (m_durationText.m_hWnd) m_durationText.SetWindowText(property(*context, L"CallDuration"));
    SetStartTimeText(property(*context, L"CallStartTime"));
    if (m_contentPane.m_hWnd && !(lumGetStyle(m_contentPane) & WS_VISIBLE)) show(m_contentPane, true);
    m_previousContact = m_currentContact;
}

void OrlimCallHistoryDetailView::ShowBlankView() {
    if (m_contentPane.m_hWnd && (lumGetStyle(m_contentPane) & WS_VISIBLE)) show(m_contentPane, false);
    if (m_blankPane.m_hWnd && !(lumGetStyle(m_blankPane) & WS_VISIBLE)) show(m_blankPane, true);
}

void OrlimCallHistoryDetailView::SetNameText(const std::string& name, const std::wstring& recordedNumber) {
    // The row's rule and cleaning: the view names the caller exactly as the list does.
    const std::wstring who = chdisplay::CallerName(name, recordedNumber);
    if (m_nameText.m_hWnd) m_nameText.SetWindowText(who);
    setAccessibleText(m_addContactButton, L"add " + who + L" to contact");
    setAccessibleText(m_chatButton, L"chat with " + who);
    setAccessibleText(m_callButton, L"call with " + who);
    setAccessibleText(m_splitCallButton, L"call with " + who);
}

void OrlimCallHistoryDetailView::SetCallTypeText(const std::wstring& text) {
    if (!m_callKindText.m_hWnd) return;
    const bool missed = text == LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrMissed);
    const std::uint32_t color = missed ? kMissedColor : SkinColorUtils::GetThemeSkinColor(kCallKindColorIndex);
    lumSendMessage(m_callKindText, LUM_WM_SETTEXTCOLOR, color, 0);
    m_callKindText.SetWindowText(text);
}

void OrlimCallHistoryDetailView::SetStartTimeText(const std::wstring& text) {
    std::wstring date;
    std::wstring time;
    if (const auto feed = text.find(L'\n'); feed != std::wstring::npos) {
        date = text.substr(0, feed);
        time = text.substr(feed + 1);
    } else {
        date = LUMLocalizationHelper::GetLocalizedCString(g_resourceInstance, res::kStrToday);
        time = text;
    }
    if (m_dateText.m_hWnd) m_dateText.SetWindowText(date);
    if (m_timeText.m_hWnd) m_timeText.SetWindowText(time);
}

void OrlimCallHistoryDetailView::UpdateActionButtons() {
    if (m_callHidden) {
        show(m_callButton, false);
        show(m_splitCallButton, false);
    } else {
        if (m_callButton.m_hWnd) m_callButton.EnableWindow(m_callEnabled ? TRUE : FALSE);
        if (m_splitCallButton.m_hWnd) m_splitCallButton.EnableWindow(m_callEnabled ? TRUE : FALSE);
        show(m_callButton, m_plainCallMode);
        show(m_splitCallButton, !m_plainCallMode);
    }
    if (m_chatButton.m_hWnd) m_chatButton.EnableWindow(m_chatEnabled ? TRUE : FALSE);
    if (m_addContactButton.m_hWnd) m_addContactButton.EnableWindow(m_addContactEnabled ? TRUE : FALSE);
    show(m_chatButton, !m_chatHidden);
    show(m_addContactButton, !m_addContactHidden);
}
