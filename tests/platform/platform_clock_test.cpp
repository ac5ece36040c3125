/*
 * Checks LinuxPlatform's clock readings, local time conversions and waits against clocks read
 * straight from the system. Readings are bracketed between two system readings, conversions run
 * from a table of zones, and waits are judged by both elapsed time and processor time used. The
 * zone is process-wide state, so the fixture sets it again before each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "LinuxPlatform.h"

namespace kal {
namespace {

// Milliseconds since boot, with the fraction cut off. This clock also counts time spent suspended.
std::uint64_t BootMs() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// Processor time used by all threads of this process; it hardly moves while they sleep.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// tzset makes the C library take up the changed TZ.
void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { UseZone("Asia/Tokyo"); }
    LinuxPlatform p;
};

TEST_F(ClockTest, UptimeFollowsTheBootClockAndNeverGoesBack) {
    const std::uint64_t before = BootMs();
    const std::uint64_t first = p.UptimeMs();
    const std::uint64_t second = p.UptimeMs();
    const std::uint64_t after = BootMs();
    EXPECT_LE(before, first);
    EXPECT_LE(first, second);
    EXPECT_LE(second, after);
    // A 32-bit count of milliseconds would wrap after about 49.7 days.
    static_assert(sizeof(p.UptimeMs()) == 8);
}

TEST_F(ClockTest, NowIsTheSystemTime) {
    const auto before = static_cast<Time>(std::time(nullptr));
    const Time now = p.Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<Time>(std::time(nullptr)));
}

struct LocalCase {
    const char* zone;
    Time utc;
    LocalTime local;
};

// Tokyo has no daylight saving; Berlin shows that the system decides it.
const LocalCase kLocalCases[] = {
    {"Asia/Tokyo", 0, {1970, 1, 1, 9, 0, 0}},
    {"Asia/Tokyo", 1293807600, {2011, 1, 1, 0, 0, 0}},
    {"Asia/Tokyo", 2147483648LL, {2038, 1, 19, 12, 14, 8}},  // past 32 bits
    {"Europe/Berlin", 1672570800, {2023, 1, 1, 12, 0, 0}},   // winter, UTC+1
    {"Europe/Berlin", 1688205600, {2023, 7, 1, 12, 0, 0}},   // summer, UTC+2
};

// Checks both directions. For example, 1672570800 is 11:00 UTC, so Berlin shows 12:00 in winter,
// and 12:00 must convert back to the same number.
TEST_F(ClockTest, LocalTimeRoundTrips) {
    for (const LocalCase& c : kLocalCases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.utc));
        UseZone(c.zone);
        const LocalTime lt = p.ToLocal(c.utc);
        EXPECT_EQ(lt.year, c.local.year);
        EXPECT_EQ(lt.month, c.local.month);
        EXPECT_EQ(lt.day, c.local.day);
        EXPECT_EQ(lt.hour, c.local.hour);
        EXPECT_EQ(lt.minute, c.local.minute);
        EXPECT_EQ(lt.second, c.local.second);
        EXPECT_EQ(p.FromLocal(c.local), c.utc);
    }
}

TEST_F(ClockTest, FromLocalNormalisesOutOfRangeFields) {
    // 2011-01-01 24:00 is the next midnight
    EXPECT_EQ(p.FromLocal({2011, 1, 1, 24, 0, 0}), 1293807600 + 86400);
}

TEST_F(ClockTest, WaitsSleepInsteadOfSpinning) {
    // The one real wait of these tests: it is what is being tested.
    const double cpuBefore = CpuSeconds();
    const std::uint64_t start = BootMs();
    p.Sleep(30);
    EXPECT_GE(BootMs() - start, 30u);

    const Time target = p.Now() + 1;
    p.WaitUntil(target);
    EXPECT_GE(p.Now(), target);
    // More than a 30 ms sleep has passed here, along with the wait for the target; a busy loop
    // would use far more processor time than 50 ms.
    EXPECT_LT(CpuSeconds() - cpuBefore, 0.05);

    const std::uint64_t beforePast = BootMs();
    p.WaitUntil(target - 100);  // already past: returns at once
    p.Sleep(0);
    p.Sleep(-5);
    EXPECT_LT(BootMs() - beforePast, 50u);
}

}  // namespace
}  // namespace kal
