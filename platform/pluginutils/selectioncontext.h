// The selection context handed with client commands, menus and toolbars: what the action acts on.
// A plug-in utilities record; made and filled by whoever runs the action, shared by reference count.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VarnelUnified {
class Contact;
}

struct OrlimSelectedItem {
    std::wstring text1;  // the five texts: what each holds depends on the action
    std::wstring text2;
    std::wstring text3;
    std::wstring text4;
    std::wstring text5;
    std::int32_t lineId = -1;
    std::shared_ptr<VarnelUnified::Contact> contact;
    std::map<std::wstring, std::wstring> properties;  // "PhoneNumber", "HistoryEventID", "CallBackType"
};

struct OrlimSelectionContextStruct {
    explicit OrlimSelectionContextStruct(bool reset = false) : resetFlag(reset) {}

    std::map<std::wstring, std::wstring> contextProperties;  // "needResetDialpad", "CallTypeString", ...
    std::vector<OrlimSelectedItem> selectedItems;
    OrlimSelectedItem defaultItem;
    bool resetFlag;
};

using SelectionContext = std::shared_ptr<OrlimSelectionContextStruct>;
