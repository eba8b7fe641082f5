// The telephony helpers over the stand-in telephony service: lines in the client's order with their
// texts and status, usable versus all lines, the primary line, multiline.
#include <gtest/gtest.h>

#include "client/services/services.h"
#include "pluginutils/telephonyutils.h"

namespace {

using client::LineData;

// Fills the client's telephony service with hand-made lines and reads them back through
// TelephonyUtils. Each test owns a fresh service factory, so lines, primary line and switches
// don't carry over between tests. The service keeps "not known" (null) apart from "known to be
// none" (an empty list), while the helpers return an empty list for both. A missing factory or
// service also yields an empty, null or false answer in the cases tried here.
std::shared_ptr<LineData> line(std::uint32_t id, std::int32_t status, std::string label, std::string description) {
    auto l = std::make_shared<LineData>();
    l->id = id;
    l->status = status;
    l->number = "+4930" + std::to_string(id);
    l->label = std::move(label);
    l->description = std::move(description);
    return l;
}

// Keeps the list's order, so a single comparison checks order, count and left-out entries
// together.
std::vector<std::uint32_t> idsOf(const std::vector<std::shared_ptr<VarnelUnified::TelephonyLine>>& lines) {
    std::vector<std::uint32_t> out;
    for (const auto& l : lines) out.push_back(l->getId());
    return out;
}

TEST(TelephonyLines, ListedInTheClientsOrderWithTheirTexts) {
    client::ServiceFactoryImpl services;
    EXPECT_TRUE(TelephonyUtils::GetLines(&services).empty()) << "no lines known yet";
    EXPECT_EQ(services.telephony->getLines(), nullptr);

    // The ids are deliberately not ascending, so sorting by id would show, and the null entry sits
    // between two real ones.
    services.telephony->setLines({line(7, 0, "Sales", "Line seven"), nullptr, line(2, 7, "", "Reception desk"),
                                  line(3, 1, "Home office", "")});
    auto lines = TelephonyUtils::GetLines(&services);
    EXPECT_EQ(idsOf(lines), (std::vector<std::uint32_t>{7, 2, 3})) << "service order, empty entries left out";
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->getLabel(), "Sales");
    EXPECT_EQ(lines[0]->getDescription(), "Line seven");
    EXPECT_EQ(lines[1]->getLabel(), "");
    EXPECT_EQ(lines[1]->getDescription(), "Reception desk");
    EXPECT_EQ(lines[1]->getStatus(), 7);
    EXPECT_EQ(lines[2]->getNumber(), "+49303");

    // An empty list is still a list: getLines() is non-null afterwards, and only forgetLines()
    // brings back the null of the start.
    services.telephony->setLines({});
    EXPECT_TRUE(TelephonyUtils::GetLines(&services).empty());
    ASSERT_NE(services.telephony->getLines(), nullptr) << "known to be none";
    services.telephony->forgetLines();
    EXPECT_EQ(services.telephony->getLines(), nullptr);

    // The factory stays but its service is gone; the helper has to check both pointers.
    services.telephony.reset();
    EXPECT_TRUE(TelephonyUtils::GetLines(&services).empty());
    EXPECT_TRUE(TelephonyUtils::GetLines(nullptr).empty());
}

TEST(TelephonyLines, LookUpByIdUsableOrWhateverTheStatus) {
    client::ServiceFactoryImpl services;
    services.telephony->setLines({line(1, 0, "One", ""), line(2, 7, "Two", ""), line(3, 4, "Three", "")});
    struct Case {
        std::uint32_t id;
        bool any, usable;
    };
    // Of the statuses used here, 7 makes a line unusable, while 0 and 4 leave it usable. Ids 0 and
    // 9 belong to no line, so both lookups return null.
    const Case kCases[] = {{1, true, true}, {2, true, false}, {3, true, true}, {0, false, false}, {9, false, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        auto any = TelephonyUtils::GetLineByIDWithAllStatus(&services, c.id);
        auto usable = TelephonyUtils::GetLineByID(&services, c.id);
        EXPECT_EQ(any != nullptr, c.any);
        EXPECT_EQ(usable != nullptr, c.usable);
        if (any) {
            EXPECT_EQ(any->getId(), c.id);
        }
    }
}

TEST(TelephonyLines, ThePrimaryLineAndMultiline) {
    client::ServiceFactoryImpl services;
    EXPECT_EQ(TelephonyUtils::GetPrimaryLine(&services), nullptr);
    // Id 0 stands for "no line", so it can't be told from a line whose id really is 0.
    EXPECT_EQ(TelephonyUtils::GetPrimaryLineID(&services), 0) << "no line, no id";

    services.telephony->setLines({line(4, 0, "Four", ""), line(5, 0, "Five", "")});
    services.telephony->setPrimaryLine(5);
    EXPECT_EQ(TelephonyUtils::GetPrimaryLineID(&services), 5);
    ASSERT_NE(TelephonyUtils::GetPrimaryLine(&services), nullptr);
    EXPECT_EQ(TelephonyUtils::GetPrimaryLine(&services)->getLabel(), "Five");
    services.telephony->setPrimaryLine(9);
    EXPECT_EQ(TelephonyUtils::GetPrimaryLineID(&services), 4) << "a primary line that is gone: the first line";

    // This helper takes the telephony service itself, not the factory, and is false until the flag
    // is set.
    EXPECT_FALSE(TelephonyUtils::IsMultiline(services.telephony));
    services.telephony->setMultiline(true);
    EXPECT_TRUE(TelephonyUtils::IsMultiline(services.telephony));
    EXPECT_FALSE(TelephonyUtils::IsMultiline(nullptr));

    // The service counts as enabled from the start; switching it off and having no factory both
    // give false.
    EXPECT_TRUE(TelephonyUtils::isDrovoOrP2PEnabled(&services));
    services.telephony->setEnabled(false);
    EXPECT_FALSE(TelephonyUtils::isDrovoOrP2PEnabled(&services));
    EXPECT_FALSE(TelephonyUtils::isDrovoOrP2PEnabled(nullptr));
}

}  // namespace
