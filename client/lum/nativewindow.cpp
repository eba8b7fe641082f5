/*
 * Mirrors a toolkit window as a real Win32 window and reports moves made by others to its owner.
 * The object's pointer passes through CreateWindowExW into the window's user data, where the
 * shared window procedure finds it for later messages. m_following is set around the calls made
 * from here, so their WM_WINDOWPOSCHANGED is not taken for a foreign move. m_client must be stored
 * before SetWindowPos, because WM_NCCALCSIZE reads it during that call.
 */
#include "client/lum/nativewindow.h"

#if defined(_WIN32)

#include <algorithm>

namespace client::lum {
namespace {

constexpr wchar_t kClassName[] = L"OrlimLumNativeWindow";

// The module this code is part of (the client's DLL or a test program): its window class.
HINSTANCE ownModule() {
    HMODULE module = nullptr;
    // The module is found by the address of this very function. Its reference count stays as it
    // is, so there is nothing to release.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ownModule), &module);
    return module;
}

ATOM windowClass(WNDPROC proc) {
    // Registered once, on the first call; later calls return the stored atom, even if it is 0
    // after a failure.
    static const ATOM atom = [proc] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = proc;
        c.hInstance = ownModule();
        c.lpszClassName = kClassName;
        c.hCursor = nullptr;
        c.hbrBackground = nullptr;
        return RegisterClassExW(&c);
    }();
    return atom;
}

}  // namespace

NativeWindow::NativeWindow(const NativeWindow* parent, const RECT& rect, MoveHandler onMoved, std::optional<SIZE> client)
    : m_onMoved(std::move(onMoved)), m_client(client) {
    const ATOM atom = windowClass(&NativeWindow::windowProc);
    // m_window stays null, and the other methods then do nothing.
    if (!atom) return;
    const bool child = parent && parent->handle();
    const DWORD style = (child ? WS_CHILD : WS_POPUP) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const DWORD exStyle = child ? 0 : WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT;
    // Messages arrive while CreateWindowExW is still running, before m_window is assigned.
    m_following = true;
    m_window = CreateWindowExW(exStyle, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"", style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, child ? parent->handle() : nullptr, nullptr, ownModule(), this);
    if (m_window && !child) SetLayeredWindowAttributes(m_window, 0, 0, LWA_ALPHA);
    m_following = false;
}

NativeWindow::~NativeWindow() {
    if (!m_window) return;
    // Cut the link first: messages sent during DestroyWindow then find no object and can't reach
    // one that is being destroyed.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

void NativeWindow::place(const RECT& rect, std::optional<SIZE> client) {
    if (!m_window) return;
    // The sizes are compared only if both are present; if just one is, that alone is a change.
    const bool clientChanged = client.has_value() != m_client.has_value() ||
                               (client && (client->cx != m_client->cx || client->cy != m_client->cy));
    m_client = client;
    m_following = true;
    // A new client size alone is no new window rectangle: the frame is worked out again all the same.
    SetWindowPos(m_window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | (clientChanged ? SWP_FRAMECHANGED : 0));
    m_following = false;
}

void NativeWindow::show(bool visible) {
    if (!m_window) return;
    m_following = true;
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(m_window, visible ? SW_SHOWNA : SW_HIDE);
    m_following = false;
}

LRESULT CALLBACK NativeWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages that come before WM_NCCREATE and after the destructor has cleared it,
    // which is why the cases below test it.
    auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_WINDOWPOSCHANGED: {
        // Someone else moved it (the module's MoveWindow): the toolkit's window follows.
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        // Both flags together mean that only order or visibility changed, which is no move to
        // report.
        if (self && !self->m_following && self->m_onMoved &&
            (position->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
            RECT rect;
            GetWindowRect(window, &rect);
            // GetWindowRect answers in screen coordinates, while a child's rectangle is given in
            // its parent's client area. The style is tested because GetParent returns the owner
            // for a pop-up.
            if (HWND parent = GetParent(window); parent && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
                MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
            self->m_onMoved(rect);
        }
        return 0;
    }
    case WM_NCCALCSIZE:
        // The client area: the toolkit's size from the window's top-left corner, never beyond it.
        // (At creation the message carries the rectangle alone.)
        if (self && self->m_client) {
            // With wParam set, the first of three rectangles is the new window rectangle,
            // otherwise lParam is the rectangle itself. A window 300 wide with a client width of
            // 200 gets a client area ending at left + 200.
            RECT& r = wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : *reinterpret_cast<RECT*>(lParam);
            r.right = std::min(r.right, r.left + self->m_client->cx);
            r.bottom = std::min(r.bottom, r.top + self->m_client->cy);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;  // nothing is drawn: the toolkit draws
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint marks the area as valid; without it the system would keep sending WM_PAINT.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace client::lum

#endif  // _WIN32
