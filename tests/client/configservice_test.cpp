// The stand-in configuration service's keys: exact by default; with case-blind keys any spelling
// finds the one value, which keeps the spelling it was first set under.
#include <gtest/gtest.h>

#include "client/services/services.h"

namespace {

TEST(ConfigServiceTest, KeysAreExactUnlessCaseIsIgnored) {
    client::ConfigServiceImpl config;
    config.set("ShowContactPhotos", "FullView");
    EXPECT_EQ(config.getConfigValue("showcontactphotos"), nullptr);
    config.set("showcontactphotos", "FALSE");
    EXPECT_EQ(config.value("ShowContactPhotos")->getValue(), "FullView") << "two values under two keys";

    client::ConfigServiceImpl blind;
    blind.setKeysIgnoreCase(true);
    blind.set("showcontactphotos", "FullView");
    auto value = blind.getConfigValue("ShowContactPhotos");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getKey(), "showcontactphotos");
    blind.set("SHOWCONTACTPHOTOS", "CompactView");
    EXPECT_EQ(value->getValue(), "CompactView") << "the same value, changed";
    EXPECT_EQ(blind.getConfigValue("ShowContactPhotoz"), nullptr);
    blind.unset("ShowContactPhotos");
    EXPECT_EQ(blind.getConfigValue("showcontactphotos"), nullptr);
}

}  // namespace
