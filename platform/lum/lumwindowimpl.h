// Window classes of the toolkit for the module's windows: a handle wrapper (CLumWindow) and the
// message-map templates (CLumWindowImpl, CLumHookedWindowImpl) in the shape of WTL.
// Implemented in this header over lumwindow.h; UI thread. The module owns its implementation
// objects; the toolkit only calls them while they are attached.
//
// A window implementation subclasses a window: its ProcessWindowMessage sees each message before
// the handlers attached earlier and the window's own handling (newest subclass first). A handler
// that leaves bHandled TRUE ends the message there. The object learns of the window's end through
// WM_NCDESTROY, after which m_hWnd is null and OnFinalMessage runs; an object destroyed while still
// attached detaches itself.
#pragma once

#include <string>

#include "lum/lumtypes.h"
#include "lum/lumwindow.h"

// A window handle with the toolkit's operations on it. Copyable; owns nothing.
class CLumWindow {
public:
    CLumWindow(HWND window = nullptr) : m_hWnd(window) {}  // NOLINT: implicit like WTL's CWindow

    HWND m_hWnd;

    operator HWND() const { return m_hWnd; }  // NOLINT
    bool IsWindow() const { return lumIsWindow(m_hWnd) != FALSE; }
    HWND GetParent() const { return lumGetParent(m_hWnd); }
    HWND GetDlgItem(UINT key) const { return lumGetDlgItem(m_hWnd, key); }
    UINT GetDlgCtrlID() const { return lumGetDlgCtrlID(m_hWnd); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return lumSendMessage(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return lumPostMessage(m_hWnd, message, wParam, lParam);
    }
    std::wstring GetWindowText() const { return lumGetWindowText(m_hWnd); }
    void SetWindowText(const std::wstring& text) const { lumSetWindowText(m_hWnd, text); }
    BOOL ShowWindow(BOOL show) const { return lumShowWindow(m_hWnd, show); }
    BOOL IsWindowVisible() const { return lumIsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable) const { return lumEnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return lumIsWindowEnabled(m_hWnd); }
    RECTF GetWindowRect() const {
        RECTF rect{};
        lumGetWindowRect(m_hWnd, &rect);
        return rect;
    }
    RECTF GetClientRect() const {
        RECTF rect{};
        lumGetClientRect(m_hWnd, &rect);
        return rect;
    }
    BOOL SetWindowPos(HWND insertAfter, float x, float y, float cx, float cy, UINT flags) const {
        return lumSetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }
    DWORD GetStyle() const { return lumGetStyle(m_hWnd); }
    DWORD GetExStyle() const { return lumGetExStyle(m_hWnd); }
    void Invalidate() const { lumInvalidate(m_hWnd); }
    UINT GetDPI() const { return lumGetDPI(m_hWnd); }
    LumFont GetFont() const { return lumGetFont(m_hWnd); }
};

// The message-map entry of every window implementation.
class CLumMessageMap {
public:
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID = 0) = 0;

protected:
    ~CLumMessageMap() = default;
};

template <class TBase = CLumWindow>
class CLumWindowBaseT : public TBase, public CLumMessageMap, public ILumWindowFactory {
public:
    CLumWindowBaseT() = default;
    CLumWindowBaseT(const CLumWindowBaseT&) = delete;
    CLumWindowBaseT& operator=(const CLumWindowBaseT&) = delete;
    virtual ~CLumWindowBaseT() { UnsubclassWindow(); }

    // The delegate lumSubclassWindow takes for this object.
    LumDelegate GetDelegate() { return LumDelegate{this, &CLumWindowBaseT::processThunk}; }

    // Attaches the object's message handling to `window` (one window per object).
    BOOL SubclassWindow(HWND window) {
        const LumDelegate delegate = GetDelegate();
        if (m_attached || !lumSubclassWindow(window, delegate)) return FALSE;
        m_attached = window;
        m_attachedWith = delegate;
        this->m_hWnd = window;
        OnSubclassed();
        return TRUE;
    }
    HWND UnsubclassWindow() {
        HWND window = m_attached;
        if (window) lumUnsubclassWindow(window, m_attachedWith);
        m_attached = nullptr;
        this->m_hWnd = nullptr;
        return window;
    }
    bool IsAttached() const { return m_attached != nullptr; }

    // Window factory: the toolkit attaches a newly created root to this object.
    void OnWindowCreated(HWND window) override { SubclassWindow(window); }

    // For the message crackers of lummsgmap.h.
    BOOL IsMsgHandled() const { return m_msgHandled; }
    void SetMsgHandled(BOOL handled) { m_msgHandled = handled; }

protected:
    virtual void OnSubclassed() {}
    // After WM_NCDESTROY: the window is gone and the object detached. May delete the object.
    virtual void OnFinalMessage(HWND) {}

private:
    static BOOL processThunk(void* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             LRESULT& result) {
        auto* self = static_cast<CLumWindowBaseT*>(object);
        BOOL handled = self->ProcessWindowMessage(window, message, wParam, lParam, result, 0);
        if (message == WM_NCDESTROY) {
            self->m_attached = nullptr;
            self->m_hWnd = nullptr;
            self->OnFinalMessage(window);  // last use of self
        }
        return handled;
    }

    HWND m_attached = nullptr;
    // The delegate it was attached with, which detaches it: the code that attaches and the code that
    // detaches may sit in different modules (an object the client made, attached by the module),
    // and on Windows each module has its own copy of processThunk, at its own address.
    LumDelegate m_attachedWith;
    BOOL m_msgHandled = TRUE;
};

// A window implementation for class T over the window class TBase.
template <class T, class TBase = CLumWindow>
class CLumWindowImpl : public CLumWindowBaseT<TBase> {};

// A window implementation hooked onto a window that something else created (a popped drop-down):
// HookWindow attaches, UnhookWindow or the destructor detaches.
template <class T, class TBase = CLumWindow>
class CLumHookedWindowImpl : public CLumWindowImpl<T, TBase> {
public:
    BOOL HookWindow(HWND window) { return this->SubclassWindow(window); }
    HWND UnhookWindow() { return this->UnsubclassWindow(); }
    ~CLumHookedWindowImpl() override { UnhookWindow(); }
};

#include "lum/lummsgmap.h"
