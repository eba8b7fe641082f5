// The client utilities' avatar identifiers per DPI and size, and its words for a presence.
#include <gtest/gtest.h>

#include "client/services/objects.h"
#include "orlimutils/fileutils.h"
#include "pluginutils/presenceutils.h"

namespace {

TEST(AvatarIdentifier, OnePerDevicePixelSize) {
    // The size is scaled by dpi/96 and rounded: 32 at 144 dpi gives 48, and 32 at 110 dpi gives
    // 36.67, so "37x37". A dpi of 0 counts as 96, and a result below one pixel becomes "1x1".
    const struct {
        UINT dpi;
        int size;
        const char* identifier;
    } kCases[] = {{96, 32, "32x32"},   {0, 32, "32x32"},    {120, 32, "40x40"},   {144, 32, "48x48"},
                  {192, 32, "64x64"},  {96, 100, "100x100"}, {144, 100, "150x150"}, {110, 32, "37x37"},
                  {96, 0, "1x1"},      {72, 1, "1x1"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, size " + std::to_string(c.size));
        EXPECT_EQ(FileUtils::getDpiAppropriateAvatarIdentifier(c.dpi, c.size), c.identifier);
    }
}

TEST(PresenceText, ByStateAndDetails) {
    struct Case {
        const char* label;
        std::int32_t state;
        void (*details)(client::PresenceData&);
        const wchar_t* text;
    };
    // The details win over the state's own word: state 1 reads "Away", but with onCall set it
    // reads "In a call". State 6 and a number outside the range both give an empty text rather
    // than a fallback word.
    const Case kCases[] = {
        {"available", 0, nullptr, L"Available"},
        {"away", 1, nullptr, L"Away"},
        {"away in a meeting", 1, [](client::PresenceData& p) { p.inMeeting = true; }, L"In a meeting"},
        {"away in a calendar event", 1, [](client::PresenceData& p) { p.inCalendarEvent = true; }, L"In a meeting"},
        {"away on a call", 1, [](client::PresenceData& p) { p.onCall = true; }, L"In a call"},
        {"busy", 2, nullptr, L"Busy"},
        {"busy presenting", 2, [](client::PresenceData& p) { p.presenting = true; }, L"Presenting"},
        {"offline", 3, nullptr, L"Offline"},
        {"be right back", 4, nullptr, L"Be right back"},
        {"out of office", 5, nullptr, L"Out of office"},
        {"unknown", 6, nullptr, L""},
        {"out of range", 42, nullptr, L""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        // A fresh presence for each row, so a flag set by one row's details cannot leak into the
        // next.
        auto presence = std::make_shared<client::PresenceData>();
        presence->state = c.state;
        if (c.details) c.details(*presence);
        EXPECT_EQ(PresenceUtils::getPresenceText(presence, false), c.text);
    }
    // A null presence gives an empty text even when the note is asked for.
    EXPECT_EQ(PresenceUtils::getPresenceText(nullptr, true), L"");
}

TEST(PresenceText, TheNoteFollowsOnlyWhenAskedFor) {
    auto presence = std::make_shared<client::PresenceData>();
    presence->state = 5;
    presence->outOfOfficeText = "Back on Monday";
    EXPECT_EQ(PresenceUtils::getPresenceText(presence, false), L"Out of office");
    EXPECT_EQ(PresenceUtils::getPresenceText(presence, true), L"Out of office\nBack on Monday");
    // An emptied note must also take its line break with it, so the text ends after the state's
    // word.
    presence->outOfOfficeText.clear();
    EXPECT_EQ(PresenceUtils::getPresenceText(presence, true), L"Out of office");
}

}  // namespace
