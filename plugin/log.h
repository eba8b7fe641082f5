// Diagnostic lines and UI trace records, written through the client's host object.
// Levels: 2 failure, 3 worked-around failure, 4 user action and trace copy, 5 progress, 6 entry trace.
// Any thread; nothing is formatted for a level the client does not want.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "com/bstr.h"
#include "orlimutils/stringutils.h"
#include "plugin/globals.h"
#include "win/win.h"

namespace chlog {

inline void append(std::wstring& out, const wchar_t* text) { out += text ? text : L""; }
inline void append(std::wstring& out, const std::wstring& text) { out += text; }
inline void append(std::wstring& out, std::wstring_view text) { out += text; }
// Service data is UTF-8; bad bytes show as U+FFFD.
inline void append(std::wstring& out, const char* text) { out += orlim::toWideString(text ? text : ""); }
inline void append(std::wstring& out, const std::string& text) { out += orlim::toWideString(text); }
inline void append(std::wstring& out, bool value) { out += value ? L'1' : L'0'; }
template <class T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>) && (!std::is_same_v<T, char>) &&
             (!std::is_same_v<T, wchar_t>)
void append(std::wstring& out, T value) {
    // Digits without the wide printf the standard's to_wstring goes through.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}
template <class E>
    requires std::is_enum_v<E>
void append(std::wstring& out, E value) {
    append(out, static_cast<std::underlying_type_t<E>>(value));
}

// Hands a finished message to the host (and, for failures, to an attached debugger).
void deliver(int level, const char* file, int line, const char* function, const std::wstring& message);

}  // namespace chlog

template <class... Parts>
void WriteLog(int level, const char* file, int line, const char* function, const Parts&... parts) {
    if (!g_host || !g_host->isLogEnabled(level)) return;
    std::wstring message;
    (chlog::append(message, parts), ...);
    chlog::deliver(level, file, line, function, message);
}

// The common call: CH_LOG(5, "CCallHistoryPlugin::startPlugin", "text ", number, ...).
#define CH_LOG(level, function, ...) WriteLog((level), __FILE__, __LINE__, (function), ##__VA_ARGS__)
// Entry trace: level 6, empty message.
#define CH_TRACE_ENTRY(function) WriteLog(6, __FILE__, __LINE__, (function))

// Action record for a command, menu choice or message a window handled.
void TraceUiAction(HWND window, std::wstring_view type, std::uint16_t controlId, std::wstring_view description,
                   const char* file, int line, const char* function);
// Action record of a popup-menu choice: no window path, the command id as control id.
void TraceUiMenuAction(LONG commandId, const char* file, int line, const char* function);
// Display record for a window or message box shown or a window destroyed.
void TraceUiDisplay(std::wstring_view type, std::wstring_view identifier, std::wstring_view description,
                    const char* file, int line, const char* function);

#define CH_TRACE_ACTION(window, type, controlId, description, function) \
    TraceUiAction((window), (type), (controlId), (description), __FILE__, __LINE__, (function))
#define CH_TRACE_DISPLAY(type, identifier, description, function) \
    TraceUiDisplay((type), (identifier), (description), __FILE__, __LINE__, (function))
