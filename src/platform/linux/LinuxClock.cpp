// Wall clock, boot-time clock, local calendar and blocking waits.
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "LinuxPlatform.h"

namespace kal {

Time LinuxPlatform::Now() {
    return static_cast<Time>(std::time(nullptr));
}

std::uint64_t LinuxPlatform::UptimeMs() {
    // CLOCK_BOOTTIME keeps counting while the machine is suspended.
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) {
        clock_gettime(CLOCK_MONOTONIC, &ts);
    }
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

LocalTime LinuxPlatform::ToLocal(Time t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    LocalTime lt;
    if (localtime_r(&tt, &tm) == nullptr) {
        return lt;
    }
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    return lt;
}

Time LinuxPlatform::FromLocal(const LocalTime& lt) {
    std::tm tm{};
    tm.tm_year = lt.year - 1900;
    tm.tm_mon = lt.month - 1;
    tm.tm_mday = lt.day;
    tm.tm_hour = lt.hour;
    tm.tm_min = lt.minute;
    tm.tm_sec = lt.second;
    tm.tm_isdst = -1;  // let the time zone rules decide
    return static_cast<Time>(std::mktime(&tm));
}

namespace {
std::int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
std::int64_t RealtimeMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

void LinuxPlatform::Sleep(int ms) {
    if (ms <= 0) {
        return;
    }
    if (waitHook_) {
        const std::int64_t end = MonotonicMs() + ms;
        for (std::int64_t left = ms; left > 0; left = end - MonotonicMs()) {
            waitHook_(static_cast<int>(left));
        }
        return;
    }
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void LinuxPlatform::WaitUntil(Time t) {
    // An absolute sleep on the real-time clock also follows changes of the
    // system time; the loop re-checks after signals and early wake-ups.
    while (Now() < t) {
        if (waitHook_) {
            // At most a second at a time, so that a change of the system time is noticed.
            const std::int64_t left = static_cast<std::int64_t>(t) * 1000 - RealtimeMs();
            waitHook_(static_cast<int>(left < 1 ? 1 : left > 1000 ? 1000 : left));
            continue;
        }
        const timespec until{static_cast<std::time_t>(t), 0};
        const int rc = clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr);
        if (rc != 0 && rc != EINTR) {
            Sleep(100);  // the clock refused the request: fall back to short naps
        }
    }
}

}  // namespace kal
