#include "SimPlatform.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace kal {

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years start in March here, so January and February belong to the previous year and a leap
    // day falls at its end. 2026-12-15 gives era 5, yoe 26, doy 289 and doe 9785, hence day 20802.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // For months after February the -3 converts to unsigned and wraps, which still yields m - 3.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing: doe 1460 becomes 1459 / 365 = 3, the leap day
    // closing year 3, not year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace

SimPlatform::SimPlatform() {
    // Depends on utcOffsetSeconds, already set by its member initializer: noon here is stored as
    // 03:00 UTC.
    SetLocalTime(2026, 12, 15, 12, 0, 0);
    uptimeMs = 3600 * 1000;
}

void SimPlatform::SetLocalTime(int year, int month, int day, int hour, int minute, int second) {
    nowMs = FromLocal({year, month, day, hour, minute, second}) * 1000;
}

LocalTime SimPlatform::ToLocal(Time t) {
    const Time local = t + utcOffsetSeconds;
    std::int64_t days = local / 86400;
    std::int64_t rem = local % 86400;
    // Division truncates toward zero, so times before 1970 need a borrow: local -1 becomes day -1,
    // second 86399, or 1969-12-31 23:59:59.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    LocalTime lt;
    CivilFromDays(days, lt.year, lt.month, lt.day);
    lt.hour = static_cast<int>(rem / 3600);
    lt.minute = static_cast<int>(rem / 60 % 60);
    lt.second = static_cast<int>(rem % 60);
    return lt;
}

Time SimPlatform::FromLocal(const LocalTime& lt) {
    const std::int64_t days = DaysFromCivil(lt.year, static_cast<unsigned>(lt.month), static_cast<unsigned>(lt.day));
    return days * 86400 + lt.hour * 3600 + lt.minute * 60 + lt.second - utcOffsetSeconds;
}

void SimPlatform::Sleep(int ms) {
    if (ms <= 0) return;
    // The clock moves before the callback, so onSleep sees the time at which the sleep ends.
    Advance(ms);
    if (onSleep) onSleep(ms);
}

void SimPlatform::WaitUntil(Time t) {
    const std::int64_t target = t * 1000;
    if (target <= nowMs) return;
    const std::int64_t ms = target - nowMs;
    Advance(ms);
    if (onSleep) onSleep(ms);
}

void SimPlatform::Record(const Input& input) {
    inputs.push_back(input);
    // Indexed by InputKind, so the order must match that enum.
    static const char* const kNames[] = {"move", "left down", "left up", "wheel"};
    Event(std::string("input ") + kNames[static_cast<int>(input.kind)] + " " + std::to_string(input.a) + " " +
          std::to_string(input.b));
}

bool SimPlatform::AcquireInstanceLock(const std::string& name) {
    // Only lockHolders refuses a name; locksTaken is just a record.
    if (lockHolders.count(name)) return false;
    locksTaken.push_back(name);
    return true;
}

std::string SimPlatform::ResolveShortcutTarget(const std::string& shortcutPath) {
    auto it = shortcutTargets.find(shortcutPath);
    return it == shortcutTargets.end() ? std::string() : it->second;
}

std::string SimPlatform::CanonicalPath(const std::string& path) {
    auto it = realPaths.find(path);
    return it == realPaths.end() ? path : it->second;
}

namespace {
// Paths are UTF-8: through char8_t, as a plain string is read in the ANSI code
// page on Windows.
std::filesystem::path FsPath(const std::string& path) { return std::u8string(path.begin(), path.end()); }
}  // namespace

bool SimPlatform::FileExists(const std::string& path) {
    // Scripted shortcuts count as existing without a file on disk.
    if (shortcutTargets.count(path)) return true;
    std::error_code ec;
    return std::filesystem::is_regular_file(FsPath(path), ec);
}

Platform::CopyResult SimPlatform::CopyFileNoOverwrite(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (std::filesystem::exists(FsPath(to), ec)) return CopyResult::TargetExists;
    // Without copy options an existing target is an error, so one that appears after the check is
    // still not overwritten.
    std::filesystem::copy_file(FsPath(from), FsPath(to), ec);
    return ec ? CopyResult::Failed : CopyResult::Ok;
}

Platform::DeleteResult SimPlatform::DeleteFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(FsPath(path), ec)) return DeleteResult::NotFound;
    return std::filesystem::remove(FsPath(path), ec) && !ec ? DeleteResult::Ok : DeleteResult::Failed;
}

bool SimPlatform::ShellOpen(const std::string& target, int nShowCmd) {
    launches.push_back({target, nShowCmd, nowMs});
    Event("open " + target + " " + std::to_string(nShowCmd));
    auto it = openResults.find(target);
    return it == openResults.end() ? true : it->second;
}

std::string SimPlatform::FindExecutable(const std::string& target) {
    auto it = executables.find(target);
    return it == executables.end() ? std::string() : it->second;
}

void SimPlatform::RequestWindowClose(std::uint64_t window) {
    closeRequests.push_back(window);
    Event("close " + std::to_string(window));
    if (onCloseRequest) onCloseRequest(window);
}

std::string SimPlatform::ProcessExeName(int pid) {
    for (const auto& p : processes)
        if (p.pid == pid) return p.exeName;
    return {};
}

bool SimPlatform::Hibernate() {
    ++hibernations;
    Event("hibernate");
    // A failed attempt is still counted and reported, but skips onHibernate.
    if (!hibernateSucceeds) return false;
    if (onHibernate) onHibernate();
    return true;
}

}  // namespace kal
