// The toolkit's controls as the module uses them: push button, static text, edit field, scroll box
// and menu item. Thin wrappers over a window handle; the behaviour is the toolkit's (client).
// UI thread. Every operation accepts a null or stale handle; the wrappers own nothing.
//
// Default behaviour (before any subclass sees a message, the chain runs first):
//   push button, menu item: a left-button press and release over it, or Space or Enter while it
//     has the focus, sends WM_COMMAND(MAKEWPARAM(id, BN_CLICKED), button) to its parent (and on
//     up while nobody handles it); a disabled one does nothing.
//   edit: WM_CHAR inserts at the selection (Backspace deletes), WM_SETTEXT replaces the text and
//     puts the caret at 0; both send WM_COMMAND(MAKEWPARAM(id, EN_CHANGE), edit) to the parent.
//   scroll box: answers LUM_WM_GETSCROLLSTATE; receives LUM_WM_SCROLLPOSCHANGED when it scrolls.
#pragma once

#include <string>

#include "lum/lumtypes.h"
#include "lum/lumwindowimpl.h"

void lumButtonSetForePic(HWND button, UINT pictureId, HINSTANCE module);  // 0: no picture
void lumButtonSetForePicture(HWND button, const LumPicture& picture);
UINT lumButtonGetForePic(HWND button);
void lumButtonSetPicSize(HWND button, int width, int height);
SIZE lumButtonGetPicSize(HWND button);
void lumButtonSetState(HWND button, int state);
int lumButtonGetState(HWND button);
float lumButtonGetTextOffset(HWND button);  // left edge of the text inside the button
void lumSetTooltip(HWND window, const std::wstring& tooltip);  // same as LUM_WM_SETTOOLTIP

void lumEditGetSel(HWND edit, int* start, int* end);
void lumEditSetSel(HWND edit, int start, int end);
void lumSetTextColor(HWND window, std::uint32_t argb);  // same as LUM_WM_SETTEXTCOLOR

LumScrollState lumScrollBoxGetState(HWND scrollBox);
void lumScrollBoxSetPos(HWND scrollBox, float position);  // clamped; notifies when it moved

template <class TBase = CLumWindow>
class CLumButtonT : public TBase {
public:
    CLumButtonT(HWND window = nullptr) : TBase(window) {}  // NOLINT
    CLumButtonT& operator=(HWND window) {
        this->m_hWnd = window;
        return *this;
    }
    void SetForePic(UINT pictureId, HINSTANCE module) const { lumButtonSetForePic(this->m_hWnd, pictureId, module); }
    void SetForePic(const LumPicture& picture) const { lumButtonSetForePicture(this->m_hWnd, picture); }
    UINT GetForePic() const { return lumButtonGetForePic(this->m_hWnd); }
    void SetPicSize(int width, int height) const { lumButtonSetPicSize(this->m_hWnd, width, height); }
    void SetState(int state) const { lumButtonSetState(this->m_hWnd, state); }
    int GetState() const { return lumButtonGetState(this->m_hWnd); }
    float GetTextOffset() const { return lumButtonGetTextOffset(this->m_hWnd); }
    void SetTooltip(const std::wstring& tooltip) const { lumSetTooltip(this->m_hWnd, tooltip); }
};
using CLumButton = CLumButtonT<CLumWindow>;

template <class TBase = CLumWindow>
class CLumStaticT : public TBase {
public:
    CLumStaticT(HWND window = nullptr) : TBase(window) {}  // NOLINT
    CLumStaticT& operator=(HWND window) {
        this->m_hWnd = window;
        return *this;
    }
    void SetText(const std::wstring& text) const { lumSetWindowText(this->m_hWnd, text); }
    void SetTextColor(std::uint32_t argb) const { lumSetTextColor(this->m_hWnd, argb); }
    void SetBkPic(UINT pictureId, HINSTANCE module) const { lumSetBkPic(this->m_hWnd, pictureId, module); }
};
using CLumStatic = CLumStaticT<CLumWindow>;

template <class TBase = CLumWindow>
class CLumEditBaseT : public TBase {
public:
    CLumEditBaseT(HWND window = nullptr) : TBase(window) {}  // NOLINT
    void GetSel(int& start, int& end) const { lumEditGetSel(this->m_hWnd, &start, &end); }
    void SetSel(int start, int end) const { lumEditSetSel(this->m_hWnd, start, end); }
};
using CLumEditT = CLumEditBaseT<CLumWindow>;

template <class TBase = CLumWindow>
class CLumScrollBoxT : public TBase {
public:
    CLumScrollBoxT(HWND window = nullptr) : TBase(window) {}  // NOLINT
    LumScrollState GetScrollState() const { return lumScrollBoxGetState(this->m_hWnd); }
    void SetScrollPos(float position) const { lumScrollBoxSetPos(this->m_hWnd, position); }
};
using CLumScrollBox = CLumScrollBoxT<CLumWindow>;

template <class TBase = CLumWindow>
class CLumMenuItemT : public CLumButtonT<TBase> {
public:
    CLumMenuItemT(HWND window = nullptr) : CLumButtonT<TBase>(window) {}  // NOLINT
};
using CLumMenuItem = CLumMenuItemT<CLumWindow>;
