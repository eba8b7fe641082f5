#include "tests/support/hostslots.h"

#include <gtest/gtest.h>

#include "plugin/callhistoryplugin.h"
#include "plugin/menueventsmanager.h"

namespace {

TEST(HostSlotsTest, EveryOperationSitsInTheSlotTheClientCalls) {
    for (const auto& s : hostslots::slots()) {
        SCOPED_TRACE(std::string(s.interfaceName) + "::" + s.operation);
        EXPECT_EQ(s.actual, s.expected);
    }
    EXPECT_TRUE(hostslots::misplaced().empty());
}

TEST(HostSlotsTest, TheProbeTellsAVirtualSlotFromAPlainFunction) {
    struct Probe {
        virtual ~Probe() = default;
        virtual void first() {}
        virtual void second() {}
        void plain() {}
    };
    // The destructor takes two slots in this ABI, complete and deleting.
    EXPECT_EQ(hostslots::slotOf(&Probe::first), 2);
    EXPECT_EQ(hostslots::slotOf(&Probe::second), 3);
    EXPECT_EQ(hostslots::slotOf(&Probe::plain), -1);
}

// The module's classes override in place: the slots of the interface are the slots of its object.
TEST(HostSlotsTest, TheModulesObjectsKeepTheInterfacesSlots) {
    EXPECT_EQ(hostslots::slotOf(&CCallHistoryPlugin::initPlugin), 3);
    EXPECT_EQ(hostslots::slotOf(&CCallHistoryPlugin::loggedIn), 7);
    EXPECT_EQ(hostslots::slotOf(&MenuEventsManager::onMenuCommand), 7);
    EXPECT_EQ(hostslots::slotOf(&MenuEventsManager::onMenuBuilding), 4);
}

}  // namespace
