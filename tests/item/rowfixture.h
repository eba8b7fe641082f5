// Rows of the Recents list as the user sees them: a booted client with the tab and its panel, the
// history service steered, and the row windows read back from the toolkit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/lum/toolkit.h"
#include "client/services/objects.h"
#include "client/services/services.h"
#include "client/win/clock.h"
#include "com/bstr.h"
#include "host/iids.h"
#include "host/iorlimplugin.h"
#include "resources/ids.h"
#include "tests/support/clientfixture.h"

namespace chtest {

using client::ContactData;
using client::HistoryRecord;
using client::PhoneNumberData;
using VarnelUnified::PhoneNumberType;

inline constexpr std::int64_t kSecond = 1'000'000;

// A telephony record with one contact (or the given contact list).
inline std::shared_ptr<HistoryRecord> makeRecord(std::int32_t id, std::shared_ptr<ContactData> contact,
                                                 std::int32_t callType = 3) {
    auto r = std::make_shared<HistoryRecord>();
    r->id = id;
    r->callType = callType;
    r->duration = 65 * kSecond;
    r->startTime = client::Clock::instance().nowMicros() - 60 * kSecond;
    r->endTime = r->startTime + r->duration;
    r->read = true;
    r->contacts = std::make_shared<std::vector<std::shared_ptr<VarnelUnified::Contact>>>();
    if (contact) r->contacts->push_back(contact);
    return r;
}

inline std::shared_ptr<ContactData> makeContact(std::string name,
                                                std::vector<std::pair<PhoneNumberType, std::string>> numbers = {}) {
    auto c = std::make_shared<ContactData>();
    c->displayName = std::move(name);
    for (auto& [type, number] : numbers) c->phoneNumbers.push_back(std::make_shared<PhoneNumberData>(type, number));
    return c;
}

class RowFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        beforeTab();
        session().bootToTab();
        m_tabParent = client::lum::createHostWindow(L"TabParent", RECTF{0, 0, 320, 600});
        m_detailParent = client::lum::createHostWindow(L"DetailArea", RECTF{320, 0, 720, 600});
        Session::clearTranscript();
        client().tabAreaRegistered(m_tabParent, m_detailParent);
        client().pump();
        for (const auto& e : Session::events("host.newIdentifier")) m_identifiers.push_back(std::stol(e.field("id")));
        Session::clearTranscript();
    }

    // Settings that must hold before the panel is created (multiline, product mode ...).
    virtual void beforeTab() {}

    void add(std::vector<std::shared_ptr<HistoryRecord>> records) {
        services().history->add(std::move(records));
        client().pump();
    }
    void add(std::shared_ptr<HistoryRecord> record) { add(std::vector<std::shared_ptr<HistoryRecord>>{record}); }
    void remove(std::int32_t id) {
        services().history->remove({id});
        client().pump();
    }

    // Row windows in list order (top first).
    std::vector<HWND> rows() const {
        auto all = client::lum::findAllByObjectId(m_tabParent, res::kObjRow);
        std::stable_sort(all.begin(), all.end(), [](HWND a, HWND b) {
            return client::lum::inspect(a)->rect.top < client::lum::inspect(b)->rect.top;
        });
        return all;
    }
    HWND onlyRow() const {
        auto all = rows();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all.front();
    }
    static client::lum::WindowInfo element(HWND row, int controlId) {
        auto info = client::lum::inspect(client::lum::findByControlId(row, static_cast<UINT>(controlId)));
        EXPECT_TRUE(info.has_value()) << "no element " << controlId;
        return info.value_or(client::lum::WindowInfo{});
    }
    static std::wstring text(HWND row, int controlId) { return element(row, controlId).text; }

    // A filter pass over the incoming rows, the way the user's choice of a kind brings the rows it
    // shows up to date (names and avatars come with it).
    void refreshRows() {
        chooseKind(res::kIdKindItemIncoming);
        chooseKind(res::kIdKindItemAll);
    }
    void chooseKind(int itemId) {
        client::lum::click(client::lum::findByControlId(m_tabParent, res::kIdKindFilterButton));
        client().pump();
        client::lum::choosePopupItem(static_cast<UINT>(itemId));
        client().pump();
    }

    // The client's call button on the focused row, as the client reports it for the rows' toolbar.
    void reportCallButton(LONG mode, BOOL enabled = TRUE) {
        ASSERT_FALSE(m_identifiers.empty());
        IOrlimToolbar* sink = client().query<IOrlimToolbar>(IID_IOrlimToolbar);
        ASSERT_NE(sink, nullptr);
        sink->onToolbarButtonAdded(m_identifiers[0], 7, res::kPicRowCallButton, nullptr, 0, mode, enabled,
                                   SysAllocString(L"CallButton"), SysAllocString(L"Call"), 0, 0, 0, 0, 0, 0, nullptr);
        sink->Release();
        client().pump();
    }

    HWND m_tabParent = nullptr;
    HWND m_detailParent = nullptr;
    std::vector<LONG> m_identifiers;  // host identifiers the tab took: the rows' toolbar first
};

}  // namespace chtest
