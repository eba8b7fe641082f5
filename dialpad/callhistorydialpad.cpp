/*
 * Collects a phone number from key presses, typed characters and edits in the number field. The
 * field object holds the number; each change is written to its window, and the window's change
 * report copies the text back. Mouse presses on keys arrive as child input, so that their length
 * can be measured, while a key activated from the keyboard arrives as a command. OnDialpadShown
 * has to run on opening, because the field is attached and the call button looked up only there.
 * Calling or closing hides the dialpad and brings the panel's views back.
 */
#include "dialpad/callhistorydialpad.h"

#include <algorithm>

#include "lum/lumapp.h"
#include "lum/lumwindow.h"
#include "orlimutils/fileutils.h"
#include "orlimutils/systemutils.h"
#include "plugin/globals.h"
#include "plugin/log.h"
#include "resources/ids.h"

namespace {

// kMirroredKeys refers to these rows by position, so their order matters as well as their ids.
constexpr DialKeyTable kDialKeys = {{
    {res::kIdKey1, L"1", L"Sounds\\DialSound\\dtmf1.wav"},
    {res::kIdKey2, L"2", L"Sounds\\DialSound\\dtmf2.wav"},
    {res::kIdKey3, L"3", L"Sounds\\DialSound\\dtmf3.wav"},
    {res::kIdKey4, L"4", L"Sounds\\DialSound\\dtmf4.wav"},
    {res::kIdKey5, L"5", L"Sounds\\DialSound\\dtmf5.wav"},
    {res::kIdKey6, L"6", L"Sounds\\DialSound\\dtmf6.wav"},
    {res::kIdKey7, L"7", L"Sounds\\DialSound\\dtmf7.wav"},
    {res::kIdKey8, L"8", L"Sounds\\DialSound\\dtmf8.wav"},
    {res::kIdKey9, L"9", L"Sounds\\DialSound\\dtmf9.wav"},
    {res::kIdKeyStar, L"*", L"Sounds\\DialSound\\dtmfstar.wav"},
    {res::kIdKeyZero, L"0", L"Sounds\\DialSound\\dtmf0.wav"},
    {res::kIdKeyPound, L"#", L"Sounds\\DialSound\\dtmfpound.wav"},
}};

// A release this long after the press on the same key (in milliseconds, not counting this value)
// turns "*" into "," (a pause) and "0" into "+".
constexpr DWORD kLongPressMillis = 600;

// The keypad mirrors its columns for right-to-left languages (primary language ids).
constexpr WORD kPrimaryLanguageMask = 0x3FF;
constexpr WORD kLangArabic = 1;
constexpr WORD kLangHebrew = 13;
// Left and right keys of each keypad row, by position in the key table.
constexpr std::pair<std::size_t, std::size_t> kMirroredKeys[] = {{0, 2}, {3, 5}, {6, 8}, {9, 11}};

// Characters a focused key takes without adding them.
constexpr wchar_t kCharBackspace = 8;
constexpr wchar_t kCharEnter = 13;
constexpr wchar_t kCharSpace = 32;
constexpr wchar_t kCharCopy = 3;  // Ctrl+C

// Size, position and order are left alone, so the zeros that setVisible passes for them have no
// effect.
constexpr UINT kShowOnlyFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;

// Takes the whole id range as keys. An id inside it without a row in kDialKeys is caught later,
// when findKey returns null.
bool isKeypadKey(UINT id) { return id >= res::kIdKeypadFirst && id <= res::kIdKeypadLast; }

// The result points into the constant table and stays valid; it is null for an id without a row.
const DialKey* findKey(UINT id) {
    for (const DialKey& key : kDialKeys)
        if (static_cast<UINT>(key.controlId) == id) return &key;
    return nullptr;
}

void setVisible(HWND window, bool visible) {
    if (window) lumSetWindowPos(window, nullptr, 0, 0, 0, 0, kShowOnlyFlags | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void giveFocus(HWND window) {
    if (!window) return;
    if (CLumApp* app = lumGetApp20190619(window)) app->SetFocus(window);
}

// Code units of the character that ends at `end`: two for a UTF-16 surrogate pair.
std::size_t unitsOfCharacterBefore(const std::wstring& text, std::size_t end) {
    auto high = [](wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    auto low = [](wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    // The units D83D DE00 form one character, so 2 is returned and both halves go together; half a
    // pair on its own counts as 1. The caller must pass an end of at least 1.
    return end >= 2 && low(text[end - 1]) && high(text[end - 2]) ? 2 : 1;
}

}  // namespace

const DialKeyTable& GetDialKeyTable() { return kDialKeys; }

// The handles are only stored. The number field is an object without a window until OnDialpadShown
// attaches it.
CallHistoryDialpad::CallHistoryDialpad(HWND filterBar, HWND listView, HWND emptyView, HWND dialpadWindow)
    : m_filterBar(filterBar),
      m_listView(listView),
      m_emptyView(emptyView),
      m_dialpadWindow(dialpadWindow),
      m_numberField(std::make_unique<CDialPadEdit>()) {}

CallHistoryDialpad::~CallHistoryDialpad() = default;

BOOL CallHistoryDialpad::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                              DWORD) {
    switch (uMsg) {
    case WM_CREATE:
        OnCreate();
        return FALSE;
    case LUM_WM_CHILDINPUT: {
        const UINT childId = static_cast<UINT>(wParam);
        auto* input = reinterpret_cast<LumChildInput*>(lParam);
        if (!input || !isKeypadKey(childId)) return FALSE;
        if (input->message != WM_LBUTTONDOWN && input->message != WM_LBUTTONDBLCLK &&
            input->message != WM_LBUTTONUP && input->message != WM_CHAR)
            return FALSE;  // key down and up still activate a focused key (its command below)
        // Marking the input as handled keeps the key from also sending its command, which would
        // enter the character a second time.
        input->handled = TRUE;
        OnChildInput(childId, *input);
        lResult = 0;
        return TRUE;
    }
    case WM_KEYDOWN:
        lResult = 0;
        return TRUE;
    case WM_CHAR:
        AppendToNumber(static_cast<wchar_t>(wParam));
        lResult = 0;
        return TRUE;
    case WM_COMMAND: {
        const WORD code = HIWORD(wParam);
        const WORD id = LOWORD(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        // A handler could clear this to pass the command on; the ones here leave it TRUE.
        BOOL handled = TRUE;
        if (isKeypadKey(id))
            lResult = OnDialPadNumberClick(code, id, control, handled);
        else if (id == res::kIdDialpadCallButton)
            lResult = OnCallButtonClick(code, id, control, handled);
        else if (id == res::kIdDialpadClose)
            lResult = OnCloseButtonClick(code, id, control, handled);
        else if (id == res::kIdBackspaceKey)
            lResult = OnBackspaceButtonClick(code, id, control, handled);
        else if (id == res::kIdNumberField && code == EN_CHANGE) {
            OnNumberFieldChanged(control);
            lResult = 0;
        } else
            return FALSE;
        return handled;
    }
    default:
        return FALSE;
    }
}

void CallHistoryDialpad::OnCreate() {
    // One entry for each table row, null where the layout lacks the key, so that the positions in
    // kMirroredKeys fit both lists.
    m_keypadWindows.clear();
    for (const DialKey& key : kDialKeys) m_keypadWindows.push_back(GetDlgItem(static_cast<UINT>(key.controlId)));
    const WORD language = g_runtime ? g_runtime->getUiLanguage() : 0;
    // The low ten bits hold the primary language: 0x0401 gives 1 and 0x040D gives 13, so regional
    // variants are covered too. Without a runtime the language is 0 and nothing is mirrored.
    const WORD primary = language & kPrimaryLanguageMask;
    if (primary != kLangArabic && primary != kLangHebrew) return;
    for (const auto& [left, right] : kMirroredKeys) {
        HWND a = m_keypadWindows[left];
        HWND b = m_keypadWindows[right];
        // With one key of a pair missing, the other stays where it is.
        if (!a || !b) continue;
        RECTF ra{}, rb{};
        // Both rectangles are read before either key moves; read later, the second would already
        // be the changed one.
        lumGetWindowRect(a, &ra);
        lumGetWindowRect(b, &rb);
        // Only the windows change places. Each key keeps its id, so the key marked 1 still enters
        // 1 from the right-hand column.
        lumSetWindowPos(a, nullptr, rb.left, rb.top, rb.right - rb.left, rb.bottom - rb.top, SWP_NOZORDER | SWP_NOACTIVATE);
        lumSetWindowPos(b, nullptr, ra.left, ra.top, ra.right - ra.left, ra.bottom - ra.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The field is attached only at the first opening; its window is there from the start.
    if (HWND field = GetDlgItem(res::kIdNumberField)) lumSetExStyle(field, lumGetExStyle(field) | WS_EX_LAYOUTRTL);
}

void CallHistoryDialpad::OnChildInput(UINT childId, LumChildInput& input) {
    switch (input.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // the second press of a double click is a press like the first
        // The press is only noted. The character is added on release, when the length of the press
        // is known.
        m_pressedKey = childId;
        m_pressTime = GetTickCount();
        break;
    case WM_LBUTTONUP:
        OnKeyRelease(childId);
        break;
    case WM_CHAR:
        OnKeyCharacter(static_cast<wchar_t>(input.wParam));
        break;
    default:
        break;
    }
}

void CallHistoryDialpad::OnKeyRelease(UINT keyId) {
    // A release on a different key than the press counts as short. The unsigned subtraction
    // survives the wrap of the tick counter after about 49.7 days: a press at 0xFFFFFF00 and a
    // release at 0x00000200 give 0x300, or 768 ms, which is a long press.
    m_longPress = keyId == m_pressedKey && GetTickCount() - m_pressTime > kLongPressMillis;
    const DialKey* key = findKey(keyId);
    if (!key) return;
    wchar_t character = key->key.front();
    if (m_longPress) {
        if (character == L'*') character = L',';
        else if (character == L'0') character = L'+';
    }
    // The character is entered with or without a connection; only enabling the call button depends
    // on one.
    if (AppendToNumber(character) && IsConnected() && m_callButton) EnableCallButton(true);
    PlayKeySound(*key);
}

void CallHistoryDialpad::OnKeyCharacter(wchar_t character) {
    switch (character) {
    case kCharBackspace: {
        BOOL handled = TRUE;
        // Goes through the button's handler, so that selections and surrogate pairs are treated
        // alike. The id serves only the trace.
        OnBackspaceButtonClick(0, static_cast<WORD>(res::kIdBackspaceKey), nullptr, handled);
        break;
    }
    case kCharEnter:
    case kCharSpace:
    case kCharCopy:
        break;
    default:
        AppendToNumber(character);
        break;
    }
}

void CallHistoryDialpad::OnDialpadShown(bool openedOnEmptyList) {
    // Remembered for RestorePanelViews, which has to bring back the view that was shown before.
    m_openedOnEmptyList = openedOnEmptyList;
    // Attached at the first opening only; later openings find the same field and the number it
    // still holds.
    if (!m_numberField->IsAttached())
        if (HWND field = GetDlgItem(res::kIdNumberField)) m_numberField->SubclassWindow(field);
    HWND field = m_numberField->m_hWnd;
    giveFocus(field);
    // A copy: setting the text reports a change, which copies the field's text back into the number.
    const std::wstring number = m_numberField->GetNumber();
    SetFieldText(number);
    m_numberField->SetSel(static_cast<int>(number.size()), static_cast<int>(number.size()));
    // Null until the first opening, and until then EnableCallButton does nothing.
    m_callButton = GetDlgItem(res::kIdDialpadCallButton);
    if (number.empty()) EnableCallButton(false);
    setVisible(GetDlgItem(res::kIdDialpadClose), false);
}

void CallHistoryDialpad::RestorePanelViews() {
    setVisible(m_filterBar, true);
    giveFocus(m_filterBar);
    // Chosen by the state at opening, not by what the list holds now.
    setVisible(m_openedOnEmptyList ? m_emptyView : m_listView, true);
}

bool CallHistoryDialpad::AppendToNumber(wchar_t character) {
    m_numberField->AppendCharacter(character);
    // Read back from the field object, because AppendCharacter decides what becomes of the
    // character.
    const std::wstring number = m_numberField->GetNumber();
    SetFieldText(number);
    m_numberField->SetSel(static_cast<int>(number.size()), static_cast<int>(number.size()));
    // True in every case, so the test in OnKeyRelease does not hold back the call button.
    return true;
}

// Reached when a focused key is activated from the keyboard. No press is timed here, so "*" and
// "0" enter themselves and not "," or "+".
LRESULT CallHistoryDialpad::OnDialPadNumberClick(WORD, WORD id, HWND, BOOL&) {
    CH_TRACE_ACTION(m_hWnd, L"COMMAND", id, L"Digit button clicked", "CallHistoryDialpad::OnDialPadNumberClick");
    if (IsConnected() && m_callButton) EnableCallButton(true);
    const DialKey* key = findKey(id);
    if (!key) return 0;
    AppendToNumber(key->key.front());
    PlayKeySound(*key);
    return 0;
}

LRESULT CallHistoryDialpad::OnCallButtonClick(WORD, WORD id, HWND, BOOL&) {
    CH_TRACE_ACTION(m_hWnd, L"COMMAND", id, L"Call button clicked", "CallHistoryDialpad::OnCallButtonClick");
    // The call comes before the clearing, since it needs the number. The next opening writes the
    // emptied number into the field.
    m_numberField->MakeCall();
    m_numberField->ClearNumber();
    setVisible(m_dialpadWindow, false);
    RestorePanelViews();
    return 0;
}

LRESULT CallHistoryDialpad::OnCloseButtonClick(WORD, WORD id, HWND, BOOL&) {
    CH_TRACE_ACTION(m_hWnd, L"COMMAND", id, L"Close button clicked", "CallHistoryDialpad::OnCloseButtonClick");
    // The number is kept, so the next opening shows it again.
    setVisible(m_dialpadWindow, false);
    RestorePanelViews();
    return 0;
}

LRESULT CallHistoryDialpad::OnBackspaceButtonClick(WORD, WORD id, HWND, BOOL&) {
    std::wstring number = m_numberField->GetNumber();
    int start = 0;
    int end = 0;
    m_numberField->GetSel(start, end);
    if (g_host && g_host->isLogEnabled(4)) {
        const std::wstring description = L"Backspace button clicked, StartPos:" + std::to_wstring(start) +
                                         L" EndPos:" + std::to_wstring(end);
        CH_TRACE_ACTION(m_hWnd, L"COMMAND", id, description, "CallHistoryDialpad::OnBackspaceButtonClick");
    }
    // The caret is at the start and nothing is selected, so there is nothing to remove.
    if (start == 0 && end == 0) return 0;
    // After a call the field may still show the old text while the number is already empty: the
    // positions are the field's, so they are kept inside the number.
    const std::size_t size = number.size();
    // The two ends are put in order and limited to the number's length, because erase throws when
    // its position lies past the end.
    std::size_t from = std::min(static_cast<std::size_t>(std::max(0, std::min(start, end))), size);
    const std::size_t to = std::min(static_cast<std::size_t>(std::max(0, std::max(start, end))), size);
    // With "12345", a selection from 1 to 3 removes "23" and leaves "145" with the caret at 1. A
    // bare caret at 3 removes "3" and leaves "1245" with the caret at 2. With an empty number and
    // a caret at 4, both ends become 0 and neither branch runs.
    if (from < to) {
        number.erase(from, to - from);
    } else if (from > 0) {
        const std::size_t units = unitsOfCharacterBefore(number, from);
        from -= units;
        number.erase(from, units);
    }
    // Only the local copy was edited. The field object's number follows through the change that
    // setting the text reports.
    SetFieldText(number);
    m_numberField->SetSel(static_cast<int>(from), static_cast<int>(from));
    if (!m_numberField->GetNumber().empty()) return 0;
    EnableCallButton(false);
    return 0;
}

void CallHistoryDialpad::OnNumberFieldChanged(HWND field) {
    std::wstring text = lumGetWindowText(field ? field : m_numberField->m_hWnd);
    // Cuts at the first null character, so that "12" followed by nulls has length 2 and an emptied
    // field really reads as empty.
    if (const std::size_t nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
    m_numberField->SetNumber(std::move(text));
    // An empty number disables the call button whatever the connection; a number without a
    // connection leaves the button as it was.
    if (m_numberField->GetNumber().empty())
        EnableCallButton(false);
    else if (IsConnected())
        EnableCallButton(true);
}

void CallHistoryDialpad::PlayKeySound(const DialKey& key) const {
    SystemUtils::playSystemSound(FileUtils::getAbsolutePath(std::wstring(key.soundFile)));
}

void CallHistoryDialpad::SetFieldText(const std::wstring& text) const {
    // Before the field is attached the text goes nowhere, but the object keeps the number and
    // OnDialpadShown writes it later.
    if (HWND field = m_numberField->m_hWnd)
        lumSendMessage(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CallHistoryDialpad::EnableCallButton(bool enable) const {
    if (m_callButton) lumEnableWindow(m_callButton, enable ? TRUE : FALSE);
}

bool CallHistoryDialpad::IsConnected() const {
    return m_connectionStatus == static_cast<std::int32_t>(VarnelUnified::ConnectionStatus::Connected);
}
