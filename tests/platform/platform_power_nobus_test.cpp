/*
 * Points the system bus address at a missing socket before building the platform, then checks that
 * shutdown stays silent, Hibernate fails and no event arrives.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "LinuxPlatform.h"

namespace kal {
namespace {

TEST(PowerWithoutBusTest, NothingHappensAndHibernateFails) {
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kalvoreth/bus", 1);
    LinuxPlatform p;
    int calls = 0;
    p.SetPowerEventHandler([&](int) { ++calls; });
    p.EnableShutdownPrivilege();
    p.RequestShutdown();
    EXPECT_FALSE(p.Hibernate());
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kal
