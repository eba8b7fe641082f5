// Windows: the native window behind a toolkit window, for the user32 calls the module makes on
// toolkit and hub windows (GetClientRect, GetWindowRect, MoveWindow, ClientToScreen, ScreenToClient,
// IsWindow, IsWindowVisible). Its rectangle and visibility follow the toolkit's; MoveWindow on it
// tells the toolkit, which moves its own window. Its window rectangle is in pixels and its client
// area in the toolkit's units (the toolkit's client coordinates, the same at every DPI): at another
// DPI than 96 the client area is a part of the window, from its top-left corner. A top-level one is a frameless pop-up that a person
// never sees (fully transparent, never activated, never hit by the pointer), so its children's
// visibility is the toolkit's. The toolkit's thread (the window's thread) only.
#pragma once

#if defined(_WIN32)

#include <windows.h>

#include <functional>
#include <optional>

namespace client::lum {

class NativeWindow {
public:
    // `rect` in the parent's client coordinates, or in screen coordinates without a parent.
    using MoveHandler = std::function<void(const RECT& rect)>;

    // `client`: the client area's size; none, the window's.
    NativeWindow(const NativeWindow* parent, const RECT& rect, MoveHandler onMoved, std::optional<SIZE> client = {});
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    // Null when the system made no window (no desktop to make it on).
    HWND handle() const { return m_window; }

    // The toolkit placed or showed its window: the native one follows without calling back.
    void place(const RECT& rect, std::optional<SIZE> client = {});
    void show(bool visible);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    MoveHandler m_onMoved;
    std::optional<SIZE> m_client;
    bool m_following = false;  // inside place() or show()
};

}  // namespace client::lum

#endif  // _WIN32
