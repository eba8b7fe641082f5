/*
 * Formats and delivers log lines and UI trace records. WriteLog builds a message and passes it to
 * deliver, while the three Trace functions build bracketed records and send them to the host's UI
 * trace, an automation queue or both. Source paths go through sourcePath and the module's name
 * through moduleFileName, whose cache is guarded by a mutex because lines may come from several
 * threads. The Trace functions test g_host themselves; deliver and deliverUiAction rely on their
 * callers for that.
 */
#include "plugin/log.h"

#include <array>
#include <mutex>
#include <string>
#include <string_view>

#include "lum/lumwindow.h"
#include "orlimutils/automationutils.h"

namespace {

// Asked of the system once per module instance rather than for every line.
std::string moduleFileName() {
    static std::mutex mutex;
    static HINSTANCE cachedFor = nullptr;
    static std::string name;
    std::lock_guard lock(mutex);
    // If the system call fails, the zeroed buffer gives an empty name, so the next line asks
    // again. A changed module handle also renews the cache.
    if (name.empty() || cachedFor != g_moduleInstance) {
        std::array<char, MAX_PATH> buffer{};
        GetModuleFileNameA(g_moduleInstance, buffer.data(), MAX_PATH);
        name = buffer.data();
        cachedFor = g_moduleInstance;
    }
    // Returned by value: the copy is made while the lock is still held, so another thread cannot
    // change the string under the caller.
    return name;
}

// A class split over several files by concern ("orlimcallhistorypanel_filters.cpp") keeps one source
// name: its lines name the class's main file ("orlimcallhistorypanel.cpp"). Any other file's name
// is used as it is, with no copy (`storage` holds the changed name).
const char* sourcePath(const char* file, std::string& storage) {
    if (!file) return "";
    const std::string_view path(file);
    const std::size_t name = path.find_last_of("/\\") + 1;  // npos + 1 == 0
    // The search starts at the file name, so an underscore in a directory name does not count.
    const std::size_t concern = path.find('_', name);
    if (concern == std::string_view::npos) return file;
    const std::size_t extension = path.find('.', concern);
    storage.assign(path.substr(0, concern));
    // path still views the caller's text, not storage, so the extension can be appended after the
    // assignment.
    if (extension != std::string_view::npos) storage += path.substr(extension);
    return storage.c_str();
}

}  // namespace

// Uses g_host untested, since WriteLog returns early when it is null.
void chlog::deliver(int level, const char* sourceFile, int line, const char* function, const std::wstring& message) {
    std::string storage;
    const char* file = sourcePath(sourceFile, storage);
    // Only the failure levels reach the debugger, and only after WriteLog has found the level
    // enabled in the host.
    if ((level == 2 || level == 3) && IsDebuggerPresent()) {
        OutputDebugStringW(message.c_str());
        std::string location = std::string("\r\n") + file + "(" + std::to_string(line) + ") : function [" + function + "]";
        OutputDebugStringA(location.c_str());
    }
    g_host->log(level, file, moduleFileName(), line, function, message);
}

namespace {

// The queue record goes to the client's automation queue, the log copy to the host's UI trace.
void deliverUiAction(const std::wstring& record, bool uiTrace, const char* file, int line, const char* function) {
    if (uiTrace) AutomationUtils::GetClientInstance()->Enqueue(record);
    std::string storage;
    // storage must outlive this call, because sourcePath may return a pointer into it.
    g_host->logUiTrace(4, sourcePath(file, storage), moduleFileName(), line, function, L"[Orlim]-[UI_ACTION]-" + record);
}

}  // namespace

void TraceUiAction(HWND window, std::wstring_view type, std::uint16_t controlId, std::wstring_view description,
                   const char* file, int line, const char* function) {
    if (!g_host) return;
    const bool uiTrace = g_host->isUiTraceEnabled();
    std::wstring path;
    // The window path is costly, so it is built only while UI tracing is on; otherwise the record
    // goes without it.
    if (uiTrace) {
        path = L"-[";
        // Walks from the window up to the topmost parent. A button 5 "Go" inside an untitled
        // window 1 without a hint gives "-[5:Go;1:;]".
        for (HWND w = window; w; w = lumGetParent(w)) {
            std::wstring text = lumGetWindowText(w);
            if (text.empty()) text = lumGetHint(w);
            path += std::to_wstring(lumGetDlgCtrlObjectID(w));
            path += L':';
            path += text;
            path += L';';
        }
        path += L']';
    }
    // Level 4 gates the queue record as well as the log copy.
    if (!g_host->isLogEnabled(4)) return;
    std::wstring record = L"[";
    record += type;
    record += L"]";
    record += path;
    record += L"-[" + std::to_wstring(controlId) + L"]-[";
    record += description;
    record += L"]";
    deliverUiAction(record, uiTrace, file, line, function);
}

void TraceUiMenuAction(LONG commandId, const char* file, int line, const char* function) {
    if (!g_host) return;
    const bool uiTrace = g_host->isUiTraceEnabled();
    if (!g_host->isLogEnabled(4)) return;
    const std::wstring id = std::to_wstring(commandId);
    deliverUiAction(L"[MENU]-[" + id + L"]-[Execute call history menu " + id + L"]", uiTrace, file, line, function);
}

void TraceUiDisplay(std::wstring_view type, std::wstring_view identifier, std::wstring_view description,
                    const char* file, int line, const char* function) {
    if (!g_host) return;
    const bool uiTrace = g_host->isUiTraceEnabled();
    const bool logged = g_host->isLogEnabled(4);
    // Unlike the action records, a display record is queued when tracing is on even if level 4 is
    // off.
    if (!uiTrace && !logged) return;  // nobody reads the record: it is not built
    constexpr std::wstring_view kStart = L"[Orlim]-[UI_DISPLAY]-[";
    std::wstring record;
    // The separators take 3 + 3 + 1 = 7 characters, so the 8 spare ones cover them and the appends
    // need no second allocation.
    record.reserve(kStart.size() + type.size() + identifier.size() + description.size() + 8);
    record += kStart;
    record += type;
    record += L"]-[";
    record += identifier;
    record += L"]-[";
    record += description;
    record += L"]";
    if (uiTrace) AutomationUtils::GetTestInstance()->Enqueue(record);
    std::string storage;
    if (logged) g_host->logUiTrace(4, sourcePath(file, storage), moduleFileName(), line, function, record);
}
