// The toolkit's list control and its items. CLumListCtrlView is the list (implemented by the
// client's toolkit); CListItem is the base of a row object the module writes; CRefWindow<T> is the
// reference-counted wrapper rows are made as. UI thread. The list holds one reference to each item
// object and gives it up when the item goes; the module owns the list object itself.
//
// The list is attached to a container window (SubclassWindow) and initialised; its items are
// windows made from a layout object each, stacked top-down in the content window of the first
// scroll box under the container (or in the container itself), hidden items taking no room. An item
// is named by the handle of its window. The list selects an item when a left-button release lands
// anywhere in it (Ctrl toggles, Shift extends; whatever the controls in it did with the click),
// follows Up, Down, Home and End while it has the focus (keys the focused window leaves unhandled
// come to the list's window, unless an item has the focus) and sends LUM_WM_LISTSELCHANGED to its
// window after every change of the selection. Every operation accepts a null, stale or foreign
// item handle.
#pragma once

#include <memory>
#include <string>

#include "lum/lumtypes.h"
#include "lum/lumwindowimpl.h"

class CLumListCtrlView;

// Base of a list item object. The list sets the item's selection (SetSel) and state (SetState);
// the item's window is the window made for it, attached to the object before WM_CREATE.
class CListItem : public CLumWindowImpl<CListItem, CLumWindow> {
public:
    CListItem() = default;
    ~CListItem() override = default;

    BEGIN_MSG_MAP(CListItem)
    END_MSG_MAP()

    virtual void OnSubclass() {}
    // Called once the item's window exists, with the item's text and creation parameter.
    virtual void Init(const std::wstring& text, const std::shared_ptr<void>& param) {
        (void)text;
        (void)param;
    }
    virtual void Uninitialize() {}
    // The list's reference is given up with Release; a plain item ignores it.
    virtual ULONG Release() { return 0; }
    virtual void GetAccessibleText(std::wstring& text) { text = this->GetWindowText(); }
    virtual void SetState(int state) { m_state = state; }
    virtual void SetSel(int selected) { m_selected = selected; }
    virtual void SetData(LONG_PTR data) { m_data = data; }
    virtual void SetText(const std::wstring& text) { this->SetWindowText(text); }
    virtual LONG_PTR GetDragData() { return 0; }

    int GetSel() const { return m_selected; }
    int GetState() const { return m_state; }
    LONG_PTR GetData() const { return m_data; }
    CLumListCtrlView* GetListCtrl() const { return m_list; }

protected:
    void OnSubclassed() override { OnSubclass(); }

private:
    friend class CLumListCtrlView;
    int m_selected = 0;
    int m_state = LUM_STATE_NORMAL;
    LONG_PTR m_data = 0;
    CLumListCtrlView* m_list = nullptr;
};

// Reference-counted item: the count starts at 1 (the list's, once inserted); every message the
// wrapper dispatches holds one more; the release that reaches 0 while the window is gone deletes
// the object, and so does the window's end while the count is 0.
template <class T>
class CRefWindow : public T {
public:
    template <class... Args>
    explicit CRefWindow(Args&&... args) : T(static_cast<Args&&>(args)...) {}

    ULONG AddRef() { return ++m_refs; }
    ULONG Release() override {
        ULONG refs = --m_refs;
        if (refs == 0 && !this->m_hWnd) delete this;
        return refs;
    }
    ULONG RefCount() const { return m_refs; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override {
        ++m_refs;
        BOOL handled = T::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
        --m_refs;
        return handled;
    }

protected:
    void OnFinalMessage(HWND window) override {
        T::OnFinalMessage(window);
        if (m_refs == 0) delete this;
    }

private:
    ULONG m_refs = 1;
};

// What InsertItem makes: a window from `objectId` of the list's module, `height` high, handled by
// `item` (attached before WM_CREATE; Init follows with `text` and `param`). The list keeps the item
// object's reference and releases it when the item goes.
struct LumListItemInfo {
    UINT objectId = 0;
    std::wstring text;
    std::shared_ptr<void> param;
    float height = 0;
    CListItem* item = nullptr;
};

class CLumListCtrlView : public CLumWindowImpl<CLumListCtrlView, CLumWindow> {
public:
    CLumListCtrlView();
    ~CLumListCtrlView() override;

    // The list's own handling: focus, key navigation. Derived maps chain to it.
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    // After SubclassWindow: `objectId` names the list's host object (its background), `background`
    // is a COLORREF, `flags` are reserved. Items are made from the module the container came from.
    BOOL Initialize(UINT objectId, COLORREF background, UINT flags);
    void SetListStyle(UINT style);  // 8: several items may be selected
    UINT GetListStyle() const;

    // Inserts at `index` (-1 or past the end: at the end). Returns the item's window, or null when
    // the window cannot be made (then the list releases `info.item` at once).
    HWND InsertItem(const LumListItemInfo& info, int index = -1, BOOL redraw = TRUE);
    BOOL DeleteItem(HWND item, BOOL redraw = TRUE);
    void DeleteAllItems();

    int GetItemCount() const;
    HWND GetFirstItem() const;
    HWND GetNextItem(HWND item) const;
    HWND GetItem(int index) const;
    int GetItemIndex(HWND item) const;  // -1 when it is not an item of this list
    CListItem* GetItemData(HWND item) const;

    // Selection. SetSelItem selects `item` alone (keepOthers FALSE) or in addition.
    void SetSelItem(HWND item, BOOL keepOthers);
    void SelectAllItems();
    void ClearSelection();
    HWND GetSelectedItem() const;  // the focused selected item, else the first selected one, else null
    int GetSelectedCount() const;
    BOOL KeyNavigate(UINT virtualKey);  // Up, Down, Home, End; TRUE when the selection moved
    void SetScrollMoveFactor(int factor);
    BOOL HasFocus() const;  // the keyboard focus is in the list's window or under it

    // Scrolls the content to (x, y) from its top-left; the scroll box is told when it moved.
    void MoveList(float x, float y);
    // The visible item under `point` (client coordinates of the list's host window), or null.
    HWND HitTest(POINTF point) const;
    HWND GetItemHost() const;  // the window the items are made in

    struct State;  // the toolkit's side

protected:
    void OnFinalMessage(HWND window) override;

private:
    std::unique_ptr<State> m_state;
};
