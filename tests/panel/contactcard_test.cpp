// The contact card opened from a row's avatar spans the hub's window when the client handed over no
// detail area: the module reads the hub's window rectangle from the system (user32 on the native
// window the client passed when the hub was loaded).
#include <gtest/gtest.h>

#include <string>

#include "client/lum/toolkit.h"
#include "lum/lumwindow.h"
#include "resources/ids.h"
#include "tests/support/panelfixture.h"

namespace chtest {
namespace {

class ContactCardTest : public PanelFixture {
protected:
    static std::string cardProperties() {
        std::string properties;
        for (const auto& e : Session::events("command.client"))
            if (e.field("name") == "OpenContactCard") properties = e.field("properties");
        return properties;
    }
};

TEST_F(ContactCardTest, WithoutADetailAreaTheCardSpansTheHubsWindow) {
    struct Case {
        const char* name;
        float left, top, width;
    } const cases[] = {{"at the screen's corner", 0, 0, 1024}, {"moved and narrowed", 37, 55, 800}};
    std::int32_t id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lumSetWindowPos(hub(), nullptr, c.left, c.top, c.width, 700, SWP_NOZORDER | SWP_NOACTIVATE));
        add({makeRecord({.id = ++id, .name = "Bob", .protocol = 1, .uri = "sip:bob@example.com"})});
        Session::clearTranscript();
        client::lum::leave();
        auto [host, pixel] = client::lum::pointOver(lumGetDlgItem(visibleRows().front(), res::kIdRowAvatar));
        ASSERT_NE(host, nullptr);
        client::lum::hoverAt(host, pixel);
        client().pump();
        const std::string properties = cardProperties();
        ASSERT_FALSE(properties.empty()) << "no card opened";
        const auto left = static_cast<long>(c.left), right = static_cast<long>(c.left + c.width);
        EXPECT_NE(properties.find("ContactRect.left=" + std::to_string(left) + ";"), std::string::npos) << properties;
        EXPECT_NE(properties.find("ContactRect.right=" + std::to_string(right) + ";"), std::string::npos) << properties;
        remove({id});
    }
}

}  // namespace
}  // namespace chtest
