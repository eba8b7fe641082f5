/*
 * Fills and styles one row from its history record. Init looks up the row's child windows, hooks
 * up the input helpers and stores the record; the text methods then push strings into those
 * windows, and the second line and the time are filled only when a caller asks for them. Some
 * getters read their text back from the windows. SetRecord sets or clears m_record and m_contact
 * together, and the display methods check for null before using them. RefreshVisualState derives
 * visibility and colours from hover, selection and call type, and runs again after a state or
 * selection change.
 */
#include "item/orlimcallhistoryitem.h"

#include <ctime>
#include <iterator>

#include "item/childwindows.h"
#include "item/displaytext.h"
#include "item/eventforwarder.h"
#include "item/pushbuttonhovercontroller.h"
#include "lum/lumapp.h"
#include "lum/lumwindow.h"
#include "lum/skincolorutils.h"
#include "orlimutils/stringutils.h"
#include "orlimutils/timeutils.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "pluginutils/lumlocalizationhelper.h"
#include "pluginutils/notifiercallbackproxy.h"
#include "pluginutils/phonenumbertypesstrings.h"
#include "pluginutils/processutils.h"
#include "pluginutils/telephonyutils.h"
#include "pluginutils/timelocalisation.h"
#include "resources/ids.h"
#include "util/slabpool.h"
#include "varnel/telephony.h"
#include "win/time64.h"

using VarnelUnified::CommunicationHistoryItem;
using VarnelUnified::PhoneNumberType;

namespace {

// Zero stays free: CallType returns it for a row without a record, so such a row matches none of
// these and gets neutral colour and text.
constexpr std::int32_t kCallTypeMissed = 1;
constexpr std::int32_t kCallTypeOutgoing = 2;
constexpr std::int32_t kCallTypeIncoming = 3;
constexpr std::int32_t kProtocolClientToClient = 1;
constexpr std::int64_t kSecondsPerDay = 86'400;

// The type whose text stands in for a missing name or number type.
constexpr PhoneNumberType kPlaceholderNumberType = PhoneNumberType::Other;

// Theme colours of the name line.
constexpr int kThemeColorText = 13;
constexpr int kThemeColorMissedText = 26;

constexpr const wchar_t* kAccessibleHint =
    L"Press Enter to call, use Shift + F10 for more option, to move the items use arrow key";

// Shared by all rows. Zero means that no picture has been set; GetCallKindPicture then hands on
// the zero and RefreshVisualState leaves the indicator alone.
UINT g_outgoingCallPictureId = 0;

std::wstring localized(int id) {
    return LUMLocalizationHelper::GetUnformattedLocalizedCString(g_resourceInstance, static_cast<UINT>(id));
}

std::wstring numberTypeText(PhoneNumberType type) { return PhoneNumberTypesStrings::GetPhoneTypeString(type); }

void showElement(HWND element, bool show) {
    if (element) lumShowWindow(element, show ? TRUE : FALSE);
}

}  // namespace

OrlimCallHistoryItem::OrlimCallHistoryItem() = default;

const std::wstring& OrlimCallHistoryItem::TraceIdentifier() {
    static const std::wstring identifier = std::to_wstring(res::kObjRow);
    return identifier;
}

// Releases in this written order instead of the reverse declaration order the language would use:
// the record and contact go first, and the callback proxy goes last, after the avatar binding and
// image.
OrlimCallHistoryItem::~OrlimCallHistoryItem() {
    m_record.reset();
    m_contact.reset();
    m_avatarBinding.reset();
    m_hoverContext.reset();
    m_callButtonHover.reset();
    m_inputForwarder.reset();  // un-subclasses the full-row button if it still exists
    m_avatarImage.reset();
    m_callbackProxy.reset();
}

void OrlimCallHistoryItem::SetOutgoingCallPictureId(UINT pictureId) { g_outgoingCallPictureId = pictureId; }

UINT OrlimCallHistoryItem::GetOutgoingCallPictureId() { return g_outgoingCallPictureId; }

// ---------------------------------------------------------------------------------------------
// Memory

namespace {

// The rows the panel makes. A pool needs no destructor: a row going after the module's statics
// still finds it.
constinit varnel::SlabPool g_rowPool(sizeof(OrlimCallHistoryRow));

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRowsFromHeap = true;  // AddressSanitizer then sees each row's life and leak as its own block
#else
constexpr bool kRowsFromHeap = false;
#endif

}  // namespace

// The pool has one block size, that of the complete row type. An object of another size, such as a
// further derived class, goes to the global heap.
void* OrlimCallHistoryItem::operator new(std::size_t size) {
    if (kRowsFromHeap || size != sizeof(OrlimCallHistoryRow)) return ::operator new(size);
    return g_rowPool.allocate();
}

// Must take the same branch as operator new, since a block has to return to where it came from.
// With the virtual destructor, the size passed here is that of the complete object, even when the
// delete goes through a base pointer.
void OrlimCallHistoryItem::operator delete(void* object, std::size_t size) noexcept {
    if (kRowsFromHeap || size != sizeof(OrlimCallHistoryRow))
        ::operator delete(object, size);
    else
        g_rowPool.release(object);
}

// ---------------------------------------------------------------------------------------------
// Creation

void OrlimCallHistoryItem::Init(const std::wstring&, const std::shared_ptr<void>& param) {
    CH_TRACE_DISPLAY(L"WINDOW_ON", TraceIdentifier(), L"Call history item created", "OrlimCallHistoryItem::Init");

    // The row's windows, found in one walk of its tree.
    enum { kButton, kKind, kCall, kName, kTime, kTimeBox, kSecond, kAvatarBox, kAlert, kAlertBox, kLine, kAvatar, kCount };
    // The order must match the enumerators above, because windows is read by the same index: kName
    // is 3, and res::kIdRowName has to be the fourth key.
    static constexpr UINT kKeys[kCount] = {res::kIdRowButton,      res::kIdRowKindIndicator, res::kIdRowCallButton,
                                           res::kIdRowName,        res::kIdRowTime,          res::kIdRowTimeBox,
                                           res::kIdRowSecondLine,  res::kIdRowAvatarBox,     res::kIdRowAlert,
                                           res::kIdRowAlertBox,    res::kIdRowLineIndicator, res::kIdRowAvatar};
    HWND windows[kCount];
    chwindows::FindChildren(m_hWnd, kKeys, windows);

    if (HWND rowButton = windows[kButton]) {
        m_inputForwarder = std::make_unique<EventForwarder>(m_hWnd);
        m_inputForwarder->SubclassWindow(rowButton);
    }

    m_hovered = false;
    m_pressed = false;
    m_callButtonOnHover = false;

    m_callKindIndicator = windows[kKind];
    m_callButton = windows[kCall];
    if (m_callButton.m_hWnd) {
        m_callButtonHover = std::make_shared<PushButtonHoverController>(m_hWnd);
        m_callButtonHover->SubclassWindow(m_callButton.m_hWnd);
    }
    m_nameLine = windows[kName];
    m_timeText = windows[kTime];
    m_timeBox = windows[kTimeBox];
    m_secondLine = windows[kSecond];
    m_avatarBox = windows[kAvatarBox];
    m_alertPicture = windows[kAlert];
    m_alertBox = windows[kAlertBox];
    m_lineIndicator = windows[kLine];
    m_avatarElement = windows[kAvatar];

    // The layout's name line holds a sample name: the record's own name replaces it at once rather
    // than when the avatar is first loaded.
    if (SetRecord(std::static_pointer_cast<CommunicationHistoryItem>(param))) UpdateNameText();
}

bool OrlimCallHistoryItem::SetRecord(std::shared_ptr<CommunicationHistoryItem> record) {
    VarnelUnified::Contacts contacts = record ? record->getContacts() : nullptr;
    if (!contacts || contacts->empty()) {
        CH_LOG(2, "OrlimCallHistoryItem::SetRecord", "record without contact list refused, id ",
               record ? record->getId() : 0);
        m_record.reset();
        m_contact.reset();
        return false;
    }
    m_record = std::move(record);
    // Only the first contact is used. If that entry is null the record is still accepted, and
    // UpdateNameText shows the placeholder.
    m_contact = contacts->front();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Display texts

std::int32_t OrlimCallHistoryItem::CallType() const { return m_record ? m_record->getCallType() : 0; }

void OrlimCallHistoryItem::UpdateNameText() {
    // Without a contact the row names nobody: the placeholder, as the detail view shows it.
    if (!m_contact) {
        m_nameLine.SetText(numberTypeText(kPlaceholderNumberType));
        return;
    }
    m_displayName = m_contact->getDisplayName();
    m_nameLine.SetText(chdisplay::CallerName(m_displayName, m_record ? m_record->getRemoteNumber() : std::string()));
}

bool OrlimCallHistoryItem::IsNamePlaceholder() const {
    return m_nameLine.GetWindowText() == numberTypeText(kPlaceholderNumberType);
}

// Builds the duration, a comma, and then what is known of the call. In English, 12:34 with a
// for-party Ann and a matching number of type Mobile gives "12:34, For Ann, Mobile"; without the
// for-party it gives "12:34, Mobile". GetDurationText cuts at the first comma, so the duration has
// to stay in front and contain no comma.
void OrlimCallHistoryItem::UpdateSecondLine(const std::wstring& durationText) {
    // Room for the usual line ("12:34, For Name, Mobile") at once: the list fills thousands of rows.
    std::wstring text;
    text.reserve(durationText.size() + 32);
    text += durationText;
    text += L", ";
    if (!m_record) {
        setSecondLine(text);
        return;
    }
    if (m_record->getProtocolType() == kProtocolClientToClient) {
        text += localized(res::kStrOrlimCall);
        setSecondLine(text);
        return;
    }

    // The placeholder type stands when there is neither a party the call was for nor a matching number.
    std::wstring detail;
    bool typed = false;
    const std::wstring forParty = chdisplay::ToDisplayText(m_record->getForParty());
    if (!forParty.empty()) detail = localized(res::kStrFor) + L" " + forParty;

    const std::string number = m_record->getRemoteNumber();
    if (m_contact && !number.empty()) {
        const auto telephony = GetTelephonyService();
        const std::string normalized = telephony ? telephony->normalizeNumber(number) : number;
        const bool sameNumber = normalized == number;  // then one match test answers for both
        if (const VarnelUnified::PhoneNumbers phones = m_contact->getPhoneNumbers()) {
            for (const auto& phone : *phones) {
                if (!phone) continue;
                // A phone is passed over only when the normalized number, the number as recorded
                // and a text comparison that ignores case all fail. The text comparison still
                // finds an entry that matches() rejects.
                if (!phone->matches(normalized) && (sameNumber || !phone->matches(number)) &&
                    !orlim::caseInsensitiveStringEquals(phone->getNumber(), number))
                    continue;
                const PhoneNumberType type = phone->getType();
                typed = true;
                // With a for-party the type is only an addition, and the placeholder type adds
                // nothing, so the line then ends after the party's name.
                if (forParty.empty())
                    detail = numberTypeText(type);
                else if (type != kPlaceholderNumberType)
                    detail += L", " + numberTypeText(type);
                break;
            }
        }
    }
    if (forParty.empty() && !typed)
        text += numberTypeText(kPlaceholderNumberType);
    else
        text += detail;
    setSecondLine(text);
}

void OrlimCallHistoryItem::setSecondLine(const std::wstring& text) {
    // The window keeps the text; a copy is kept only when there is no window.
    if (m_secondLine.m_hWnd)
        m_secondLine.SetText(text);
    else
        m_secondLineText = std::make_unique<std::wstring>(text);
}

std::wstring OrlimCallHistoryItem::GetSecondLineText() const {
    if (m_secondLine.m_hWnd) return m_secondLine.GetWindowText();
    return m_secondLineText ? *m_secondLineText : std::wstring();
}

void OrlimCallHistoryItem::UpdateTimeText() {
    if (!m_record) return;
    m_timeText.SetText(GetTimeText());
    // Zero is never a known format, so the next UpdateTimeText with an era makes the text anew
    // instead of keeping this one.
    m_timeTextFormat = 0;
}

void OrlimCallHistoryItem::UpdateTimeText(const TimeTextEra& era) {
    if (!m_record) return;
    // Skips the formatting when it would give the same text. An unknown format never skips, and a
    // changed format rebuilds even a settled date, because the date order or the clock may differ.
    if (era.format != 0 && era.format == m_timeTextFormat && (era.dayStart == m_timeTextDay || m_timeTextSettled)) return;
    m_timeText.SetText(GetTimeText());
    m_timeTextFormat = era.format;
    m_timeTextDay = era.dayStart;
    // A start more than a week before today's start (with a margin for clock changes) is shown as
    // its date today and on every day after.
    constexpr std::int64_t kSettled = 7 * kSecondsPerDay + 2 * 3600;
    // The margin comes to 612,000 seconds (604,800 plus 7,200). A start 612,001 seconds before
    // today's midnight is settled; one of exactly 612,000 is not, and is made again when the day
    // changes.
    m_timeTextSettled = GetStartTime() < era.dayStart - kSettled;
}

std::int64_t OrlimCallHistoryItem::LocalDayStart(std::int64_t now) {
    std::tm local{};
    _localtime64_s(&local, &now);
    std::tm midnight{};
    midnight.tm_mday = local.tm_mday;
    midnight.tm_mon = local.tm_mon;
    midnight.tm_year = local.tm_year;
    // Minus one lets _mktime64 work out whether daylight saving applies at midnight, which can
    // differ from the flag at `now` on the day of a clock change. Hours, minutes and seconds are
    // zero from the initialiser.
    midnight.tm_isdst = -1;
    return _mktime64(&midnight);
}

OrlimCallHistoryItem::TimeTextEra OrlimCallHistoryItem::CurrentTimeTextEra() {
    const std::int64_t dayStart = LocalDayStart(_time64(nullptr));
    // The format shows in two texts that read the same on every day until it changes: a fixed old
    // date's (the date order, the clock and its offset) and yesterday's afternoon (the language's word).
    constexpr std::int64_t kAfternoon = 13 * 3600 + 7 * 60;
    constexpr std::int64_t kOldDate = 978'354'000;  // in January 2001
    std::wstring key;
    // The second sample is 13:07 yesterday, 39,180 seconds before today's midnight (86,400 minus
    // 47,220). The bar after each text keeps the two apart in the key.
    for (const std::int64_t sample : {kOldDate, dayStart - kSecondsPerDay + kAfternoon}) {
        key += TimeLocalisation::ConvertDateTimeToWString(sample, nullptr, false);
        key += L'|';
    }
    static std::wstring s_key;
    static std::uint32_t s_format = 0;
    // The number moves on whenever the texts differ from those of the last call, even on a return
    // to an earlier format: A, B, A gives 1, 2, 3. Rows can then compare one integer instead of
    // strings.
    if (key != s_key || s_format == 0) {
        s_key = std::move(key);
        if (++s_format == 0) ++s_format;  // 0 stays "not known"
    }
    return TimeTextEra{s_format, dayStart};
}

std::wstring OrlimCallHistoryItem::GetTimeText() const {
    if (!m_record) return {};
    const std::int64_t time = TimeUtils::MicrosecondsToTime_t(m_record->getStartTime());
    bool ignored = false;
    return TimeLocalisation::ConvertDateTimeToWString(time, &ignored, false);
}

std::int64_t OrlimCallHistoryItem::GetStartTime() const {
    if (!m_record) return 0;
    const std::int64_t time = TimeUtils::MicrosecondsToTime_t(m_record->getStartTime());
    return time < 0 ? 0 : time;
}

std::wstring OrlimCallHistoryItem::GetDurationText() const {
    const std::wstring text = m_secondLine.GetWindowText();
    // Takes what stands before the first comma: "12:34, Mobile" gives "12:34". Without a comma,
    // find returns npos and substr yields the whole text.
    return text.substr(0, text.find(L','));
}

std::wstring OrlimCallHistoryItem::GetCallTypeText(std::int32_t callType) {
    switch (callType) {
    case kCallTypeMissed: return localized(res::kStrMissed);
    case kCallTypeOutgoing: return localized(res::kStrOutgoing);
    case kCallTypeIncoming: return localized(res::kStrIncoming);
    default: return L"None";
    }
}

std::wstring OrlimCallHistoryItem::GetPreferredNumberText() const {
    return m_contact ? chdisplay::ToDisplayText(m_contact->getPreferredPhoneNumber()) : std::wstring();
}

UINT OrlimCallHistoryItem::GetCallKindPicture() const {
    return CallType() == kCallTypeOutgoing ? g_outgoingCallPictureId : 0;
}

// ---------------------------------------------------------------------------------------------
// Visual state

void OrlimCallHistoryItem::RefreshVisualState() {
    const bool hoverMode = IsHoverMode();
    showElement(m_timeBox, !hoverMode);
    showElement(m_callButton, hoverMode);
    UpdateAlertIcon(hoverMode);

    if (const UINT picture = GetCallKindPicture()) m_callKindIndicator.SetBkPic(picture, g_resourceInstance);

    const int nameColor = CallType() == kCallTypeMissed ? kThemeColorMissedText : kThemeColorText;
    m_nameLine.SetTextColor(SkinColorUtils::GetThemeSkinColor(nameColor));

    m_pressed = GetSel() != 0;
    UpdateLineIconVisibility();
}

void OrlimCallHistoryItem::UpdateLineIcon() {
    if (!m_multiline || !m_record || m_record->getProtocolType() == kProtocolClientToClient) return;
    static constexpr int kLinePictures[] = {res::kPicLine1Normal, res::kPicLine2Normal, res::kPicLine3Normal,
                                            res::kPicLine4Normal, res::kPicLine5Normal, res::kPicLine6Normal,
                                            res::kPicLine7Normal, res::kPicLine8Normal};
    const std::uint32_t line = m_record->getLineId();
    const int picture = line >= 1 && line <= std::size(kLinePictures) ? kLinePictures[line - 1] : res::kPicLineUnknown;
    lumSetBkPic(m_lineIndicator, static_cast<UINT>(picture), g_resourceInstance);
}

void OrlimCallHistoryItem::UpdateLineIconVisibility() {
    const bool lineShown = m_multiline && m_record && m_record->getProtocolType() != kProtocolClientToClient;
    // The line marker gives way in hover mode, when the call button is on show. The other
    // conditions are those of UpdateLineIcon, so the marker appears only where that method would
    // set a picture.
    showElement(m_lineIndicator, lineShown && !IsHoverMode());
}

void OrlimCallHistoryItem::ShowAvatar(bool show) { showElement(m_avatarBox, show); }

void OrlimCallHistoryItem::SetState(int state) {
    CListItem::SetState(state);
    RefreshVisualState();
}

void OrlimCallHistoryItem::SetSel(int selected) {
    // The base class has to take the new selection first, because RefreshVisualState reads it back
    // through GetSel.
    CListItem::SetSel(selected);
    Invalidate();
    RefreshVisualState();
}

// ---------------------------------------------------------------------------------------------
// Accessibility

void OrlimCallHistoryItem::GetAccessibleText(std::wstring& text) {
    text = chdisplay::ToDisplayText(m_displayName);
    text += L' ';
    text += GetPreferredNumberText();
    text += L' ';
    switch (CallType()) {
    case kCallTypeMissed:
        text += L"missed call ";
        break;
    case kCallTypeOutgoing:
        text += L"outgoing call ";
        break;
    case kCallTypeIncoming:
        text += L"incoming call ";
        break;
    default:
        break;
    }
    if (m_record && TelephonyUtils::IsMultiline(GetTelephonyService())) {
        text += std::to_wstring(m_record->getLineId());
        text += L' ';
    }
    if (ProcessUtils::checkIfJawsIsRunning()) text += GetTimeText();
    text += L' ';
    text += kAccessibleHint;
    text += L' ';
}
