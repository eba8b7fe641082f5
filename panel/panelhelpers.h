// Small bases of the panel: the selection callback the list control calls, the menu helper's
// selection question, and the helper that makes a row object and inserts it into the list.
// UI thread.
#pragma once

#include <memory>

#include "lum/lumlistctrl.h"
#include "resources/ids.h"

// Told by the list control after its selection changed.
class SelectionCallback {
public:
    virtual void OnSelectionChanged() = 0;

protected:
    ~SelectionCallback() = default;
};

// What the context menu asks of a panel before it chooses its menu.
template <class TPanel, class TItem>
class CCommonMenuHelper {
public:
    virtual bool IsMultipleSelection() = 0;

protected:
    ~CCommonMenuHelper() = default;
};

// Row creation and the panel's key handler. TPanel gives GetListCtrl(); TItem is made as a
// CRefWindow<TItem> (count 1, the list's) and learns its list through SetOwnerList.
template <class TPanel, class TItem, class TData>
class CPanelActionHelper {
public:
    // TRUE when the key was handled.
    virtual BOOL OnKeyDown(UINT virtualKey) = 0;

    // The row for `data` at `index` (-1: the end), or null when its window could not be made.
    TItem* AddItem(const TData& data, int index, BOOL redraw) {
        CLumListCtrlView& list = static_cast<TPanel*>(this)->GetListCtrl();
        auto* item = new CRefWindow<TItem>();
        item->SetOwnerList(&list);
        LumListItemInfo info;
        info.objectId = res::kObjRow;
        info.param = std::static_pointer_cast<void>(data);
        info.height = kRowHeight;
        info.item = item;
        // On failure the list has already given up the item's only reference.
        HWND window = list.InsertItem(info, index, redraw);
        return window ? item : nullptr;
    }

    static constexpr float kRowHeight = 56;

protected:
    ~CPanelActionHelper() = default;
};

// Menu plumbing of a window that owns a popup menu.
template <class T>
class CMenuHandler {
protected:
    ~CMenuHandler() = default;
};
