// Wall clock, boot-time clock, local calendar and blocking waits. The local
// calendar follows the Windows time zone (the C runtime's TZ variable is not
// consulted), with the daylight-saving rules of the year in question.
#include "WindowsPlatform.h"

#include "Win32.h"

namespace kal {

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;

std::int64_t NowFileTime() {
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

// Days since 1970-01-01 of a proleptic Gregorian date; months and days outside
// their ranges carry over, as mktime does.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y += (m - 1) >= 0 ? (m - 1) / 12 : -((12 - m) / 12);
    m = ((m - 1) % 12 + 12) % 12 + 1;
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

SYSTEMTIME SystemTimeOf(std::int64_t secondsSince1970) {
    const std::int64_t ft = secondsSince1970 * 10000000LL + kEpochDifference;
    FILETIME f{};
    f.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ft) & 0xFFFFFFFFu);
    f.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ft) >> 32);
    SYSTEMTIME st{};
    FileTimeToSystemTime(&f, &st);
    return st;
}

std::int64_t SecondsOf(const SYSTEMTIME& st) {
    return DaysFromCivil(st.wYear, st.wMonth, st.wDay) * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
}

bool ReadZoneOfYear(int year, TIME_ZONE_INFORMATION& tzi) {
    DYNAMIC_TIME_ZONE_INFORMATION dynamic{};
    if (GetDynamicTimeZoneInformation(&dynamic) != TIME_ZONE_ID_INVALID &&
        GetTimeZoneInformationForYear(static_cast<USHORT>(year), &dynamic, &tzi)) {
        return true;
    }
    return GetTimeZoneInformation(&tzi) != TIME_ZONE_ID_INVALID;
}

// A few years at most are asked for (this one, the next at New Year, an old
// close time): beyond that the oldest are dropped.
constexpr std::size_t kYearsKept = 8;

}  // namespace

struct WindowsPlatform::ZoneRules {
    int year = 0;
    bool known = false;  // false: the system had no rules; times are taken as UTC
    TIME_ZONE_INFORMATION tzi{};
};

// Each reading of the zone is several registry reads; on every tick it would be
// most of what the program asks of the system.
const WindowsPlatform::ZoneRules* WindowsPlatform::ZoneOfYear(int year) {
    if (!zones_) zones_ = std::make_shared<std::vector<ZoneRules>>();
    for (const ZoneRules& z : *zones_) {
        if (z.year == year) return z.known ? &z : nullptr;
    }
    if (zones_->size() >= kYearsKept) zones_->erase(zones_->begin());
    ZoneRules rules;
    rules.year = year;
    rules.known = ReadZoneOfYear(year, rules.tzi);
    zones_->push_back(rules);
    return zones_->back().known ? &zones_->back() : nullptr;
}

void WindowsPlatform::ForgetTimeZone() {
    if (zones_) zones_->clear();
}

Time WindowsPlatform::Now() {
    const std::int64_t ft = NowFileTime() - kEpochDifference;
    return ft >= 0 ? ft / 10000000 : -((-ft + 9999999) / 10000000);
}

std::uint64_t WindowsPlatform::UptimeMs() {
    // Counts the time the PC spends asleep or hibernated too.
    return GetTickCount64();
}

LocalTime WindowsPlatform::ToLocal(Time t) {
    const SYSTEMTIME utc = SystemTimeOf(t);
    SYSTEMTIME local = utc;
    const ZoneRules* zone = ZoneOfYear(utc.wYear);
    if (!zone || !SystemTimeToTzSpecificLocalTime(&zone->tzi, &utc, &local)) local = utc;
    LocalTime lt;
    lt.year = local.wYear;
    lt.month = local.wMonth;
    lt.day = local.wDay;
    lt.hour = local.wHour;
    lt.minute = local.wMinute;
    lt.second = local.wSecond;
    return lt;
}

Time WindowsPlatform::FromLocal(const LocalTime& lt) {
    // Normalise first (a 32nd day is the 1st of the next month), then let the
    // zone's rules of that year turn the local time into UTC.
    const std::int64_t asIfUtc =
        DaysFromCivil(lt.year, lt.month, lt.day) * 86400 + static_cast<std::int64_t>(lt.hour) * 3600 +
        static_cast<std::int64_t>(lt.minute) * 60 + lt.second;
    const SYSTEMTIME local = SystemTimeOf(asIfUtc);
    const ZoneRules* zone = ZoneOfYear(local.wYear);
    SYSTEMTIME utc{};
    if (zone && TzSpecificLocalTimeToSystemTime(&zone->tzi, &local, &utc)) return SecondsOf(utc);
    return asIfUtc;
}

void WindowsPlatform::Sleep(int ms) {
    if (ms <= 0) return;
    if (waitHook_) {
        const std::uint64_t end = GetTickCount64() + static_cast<std::uint64_t>(ms);
        for (std::uint64_t now = GetTickCount64(); now < end; now = GetTickCount64())
            waitHook_(static_cast<int>(end - now));
        return;
    }
    ::Sleep(static_cast<DWORD>(ms));
}

void WindowsPlatform::WaitUntil(Time t) {
    // Short sleeps that re-read the clock, so a change of the system time is followed.
    for (;;) {
        const std::int64_t left = t * 1000 - (NowFileTime() - kEpochDifference) / 10000;
        if (left <= 0) return;
        if (waitHook_) {
            waitHook_(static_cast<int>(left < 1000 ? left : 1000));
            continue;
        }
        ::Sleep(static_cast<DWORD>(left < 1000 ? left : 1000));
    }
}

}  // namespace kal
