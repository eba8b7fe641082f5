// Message-map macros in the shape of WTL's: one ProcessWindowMessage per window class, typed
// handlers, explicit chaining to a base map. Implemented in this header (included by
// lumwindowimpl.h); UI thread; owns nothing.
//
//   BEGIN_MSG_MAP(CMyWindow)
//     MESSAGE_HANDLER(WM_CREATE, OnCreate)           // LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled)
//     COMMAND_ID_HANDLER(kCmdOk, OnOk)               // LRESULT OnOk(WORD code, WORD id, HWND control, BOOL& bHandled)
//     MSG_WM_SIZE(OnSize)                            // void OnSize(UINT type, SIZE size)
//     CHAIN_MSG_MAP(CBaseWindow)
//   END_MSG_MAP()
#pragma once

// Builds a window class's ProcessWindowMessage out of table-like entries: this macro opens the
// function and END_MSG_MAP closes it. Entries are plain if blocks tried in the order written, and
// the first that leaves its message handled returns TRUE, so order is priority. MESSAGE and
// COMMAND entries report through the local bHandled, while the typed MSG_WM entries use the
// object's own flag, set by SetMsgHandled. Both start as handled before each handler call. The
// class's access level stays public after the map. The void casts keep a map with no entries free
// of unused-name warnings.
#define BEGIN_MSG_MAP(theClass)                                                                    \
public:                                                                                            \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                              DWORD dwMsgMapID = 0) override {                                     \
        BOOL bHandled = TRUE;                                                                      \
        (void)hWnd;                                                                                \
        (void)uMsg;                                                                                \
        (void)wParam;                                                                              \
        (void)lParam;                                                                              \
        (void)lResult;                                                                             \
        (void)bHandled;                                                                            \
        switch (dwMsgMapID) {                                                                      \
        case 0:

// Setting bHandled again here matters because an earlier entry's handler may have cleared it. A
// handler that clears it lets the later entries try, with lResult still holding what it returned.
#define MESSAGE_HANDLER(msg, func)                                \
    if (uMsg == (msg)) {                                          \
        bHandled = TRUE;                                          \
        lResult = func(uMsg, wParam, lParam, bHandled);           \
        if (bHandled) return TRUE;                                \
    }

// Both ends are included, and the handler gets uMsg to tell the messages apart.
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)            \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {                \
        bHandled = TRUE;                                          \
        lResult = func(uMsg, wParam, lParam, bHandled);           \
        if (bHandled) return TRUE;                                \
    }

// WM_COMMAND packs the id in the low word and the code in the high one: 0x00020005 is id 5, code
// 2. The handler takes the code first, the reverse of this macro's order.
#define COMMAND_HANDLER(id, code, func)                                                          \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {               \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

// Matches whatever the notification code, so the handler must check it when a control sends
// several. A COMMAND_HANDLER for the same id has to stand above this entry to be tried first.
#define COMMAND_ID_HANDLER(id, func)                                                              \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                           \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

// Matches every sender of the code, so the handler has to look at the id. Placed above id entries,
// it takes their commands unless it clears bHandled.
#define COMMAND_CODE_HANDLER(code, func)                                                          \
    if (uMsg == WM_COMMAND && (code) == HIWORD(wParam)) {                                         \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

// Both ids are included and the code is not tested: with 100 to 109, id 109 matches and 110 does
// not.
#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                              \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) {        \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                                \
    }

// The qualified name makes this a non-virtual call; a virtual one would re-enter this same map
// without end. The base writes the same lResult, and when it returns FALSE the entries below are
// still tried.
#define CHAIN_MSG_MAP(theChainClass)                                                           \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

// A message no entry kept, or a map id other than 0, ends at return FALSE, which lets a derived
// map that chains here go on with its next entry.
#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
        }             \
        return FALSE; \
        }

// Typed handlers. A handler calls SetMsgHandled(FALSE) to let the message go on.
#define LUM_CRACK_BEGIN(msg) \
    if (uMsg == (msg)) {     \
        this->SetMsgHandled(TRUE);
// Closes the block opened by LUM_CRACK_BEGIN. The flag is read only after the handler has run,
// since its void return cannot say whether the message was kept. The explicit this-> lets the
// macros work in templates whose base depends on a parameter.
#define LUM_CRACK_END()                      \
    if (this->IsMsgHandled()) return TRUE; \
    }

// int OnCreate()  (0 continues, -1 is ignored: creation cannot be refused)
#define MSG_WM_CREATE(func) LUM_CRACK_BEGIN(WM_CREATE) lResult = func(); LUM_CRACK_END()
// void OnDestroy()
#define MSG_WM_DESTROY(func) LUM_CRACK_BEGIN(WM_DESTROY) func(); lResult = 0; LUM_CRACK_END()
// void OnSize(UINT type, SIZE size)
#define MSG_WM_SIZE(func)                                                                  \
    LUM_CRACK_BEGIN(WM_SIZE)                                                               \
    func(static_cast<UINT>(wParam), SIZE{LOWORD(static_cast<std::uintptr_t>(lParam)),      \
                                         HIWORD(static_cast<std::uintptr_t>(lParam))});    \
    lResult = 0;                                                                           \
    LUM_CRACK_END()
// void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags), also MSG_WM_KEYUP
#define MSG_WM_KEYDOWN(func) LUM_CRACK_BEGIN(WM_KEYDOWN) func(static_cast<UINT>(wParam), 1, 0); lResult = 0; LUM_CRACK_END()
// The repeat count and flags are the constants 1 and 0, not decoded from lParam, so a handler can
// learn nothing from them.
#define MSG_WM_KEYUP(func) LUM_CRACK_BEGIN(WM_KEYUP) func(static_cast<UINT>(wParam), 1, 0); lResult = 0; LUM_CRACK_END()
// void OnChar(UINT character, UINT repeat, UINT flags)
#define MSG_WM_CHAR(func) LUM_CRACK_BEGIN(WM_CHAR) func(static_cast<UINT>(wParam), 1, 0); lResult = 0; LUM_CRACK_END()
// void OnSetFocus(HWND previous), void OnKillFocus(HWND next)
#define MSG_WM_SETFOCUS(func) LUM_CRACK_BEGIN(WM_SETFOCUS) func(reinterpret_cast<HWND>(wParam)); lResult = 0; LUM_CRACK_END()
// wParam is the window gaining the focus, null when there is none, so check it before use.
#define MSG_WM_KILLFOCUS(func) LUM_CRACK_BEGIN(WM_KILLFOCUS) func(reinterpret_cast<HWND>(wParam)); lResult = 0; LUM_CRACK_END()
// void OnMouse(UINT flags, POINT point) for moves and left-button messages
#define LUM_CRACK_MOUSE(msg, func)                                                      \
    LUM_CRACK_BEGIN(msg)                                                                \
    func(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); \
    lResult = 0;                                                                        \
    LUM_CRACK_END()
// Coordinates are read as signed: lParam 0x0005FFFD gives x -3, y 5. A captured mouse can report
// such points outside the window, and an unsigned read would make that x 65533.
#define MSG_WM_MOUSEMOVE(func) LUM_CRACK_MOUSE(WM_MOUSEMOVE, func)
// A handler that only watches the press must call SetMsgHandled(FALSE), or the entries below and
// any base map chained there never see it.
#define MSG_WM_LBUTTONDOWN(func) LUM_CRACK_MOUSE(WM_LBUTTONDOWN, func)
// The flags describe the state after the release, so MK_LBUTTON is not among them.
#define MSG_WM_LBUTTONUP(func) LUM_CRACK_MOUSE(WM_LBUTTONUP, func)
// In Windows' sequence this replaces the second WM_LBUTTONDOWN of a double click, so code that
// counts presses needs both entries.
#define MSG_WM_LBUTTONDBLCLK(func) LUM_CRACK_MOUSE(WM_LBUTTONDBLCLK, func)
// void OnMouseLeave(HWND next)
#define MSG_WM_MOUSELEAVE(func) LUM_CRACK_BEGIN(WM_MOUSELEAVE) func(reinterpret_cast<HWND>(wParam)); lResult = 0; LUM_CRACK_END()
// void OnContextMenu(HWND window, POINT screenPoint)
#define MSG_WM_CONTEXTMENU(func)                                                                   \
    LUM_CRACK_BEGIN(WM_CONTEXTMENU)                                                                \
    func(reinterpret_cast<HWND>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});       \
    lResult = 0;                                                                                   \
    LUM_CRACK_END()
