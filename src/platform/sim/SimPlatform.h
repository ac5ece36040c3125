// A simulated machine for tests: a virtual clock that only moves when told
// to (or when the program sleeps), a fixed time zone, scripted processes and
// windows, and a record of every launch, input event and power request.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform.h"

namespace kal {

class SimPlatform : public Platform {
public:
    SimPlatform();

    // ---- test controls ----
    std::int64_t nowMs = 0;            // virtual wall clock, ms since 1970
    std::uint64_t uptimeMs = 0;        // virtual time since boot
    int utcOffsetSeconds = 9 * 3600;   // fixed zone, no daylight saving
    void SetLocalTime(int year, int month, int day, int hour, int minute, int second);
    void Advance(std::int64_t ms) { nowMs += ms; uptimeMs += static_cast<std::uint64_t>(ms); }
    // The wall clock set forward or back (an NTP correction, the user): the boot
    // clock goes on as it was.
    void StepWallClock(std::int64_t ms) { nowMs += ms; }
    // Called (with the ms slept) whenever the program sleeps or waits: tests use it
    // to let things happen "meanwhile".
    std::function<void(std::int64_t)> onSleep;
    // Called with a short description of every launch, input event, close request,
    // power request and beep, as it happens.
    std::function<void(const std::string&)> onEvent;

    std::string modulePath = "/opt/kal/Kalvoreth";
    char pathSeparator = '/';
    std::map<std::string, int> lockHolders;  // names held by "other processes"
    std::vector<std::string> locksTaken;
    std::string desktopFolder = "/sim/Desktop";
    std::string startupFolder = "/sim/autostart";
    std::map<std::string, std::string> shortcutTargets;  // shortcut path -> target
    std::map<std::string, std::string> realPaths;        // a path through links -> the file's real path

    struct Launch {
        std::string target;
        int showCmd;
        std::int64_t atMs = 0;
    };
    std::vector<Launch> launches;
    std::map<std::string, bool> openResults;          // target -> success (default true)
    std::map<std::string, std::string> executables;   // target -> program file name
    std::vector<ProcessInfo> processes;
    std::vector<WindowInfo> windows;
    std::vector<std::uint64_t> closeRequests;
    std::function<void(std::uint64_t)> onCloseRequest;

    enum class InputKind { Move, LeftDown, LeftUp, Wheel };
    struct Input {
        InputKind kind;
        int a = 0;
        int b = 0;
        std::int64_t atMs = 0;
    };
    std::vector<Input> inputs;

    int shutdownRequests = 0;
    int privilegeRequests = 0;
    int hibernations = 0;
    bool hibernateSucceeds = true;
    std::function<void()> onHibernate;  // runs "during" the hibernation
    std::function<void(int)> powerHandler;
    int beeps = 0;

    // ---- Platform ----
    Time Now() override { return nowMs >= 0 ? nowMs / 1000 : -((-nowMs + 999) / 1000); }
    std::uint64_t UptimeMs() override { return uptimeMs; }
    LocalTime ToLocal(Time t) override;
    Time FromLocal(const LocalTime& lt) override;
    void Sleep(int ms) override;
    void WaitUntil(Time t) override;

    std::string ModulePath() override { return modulePath; }
    bool AcquireInstanceLock(const std::string& name) override;

    std::string DesktopFolder() override { return desktopFolder; }
    std::string StartupFolder() override { return startupFolder; }
    char PathSeparator() override { return pathSeparator; }
    std::string ShortcutSuffix() override { return ".desktop"; }
    std::string ResolveShortcutTarget(const std::string& shortcutPath) override;
    std::string CanonicalPath(const std::string& path) override;

    // Whether the list's changes all show in its folder (a local file of one name).
    bool changesShowInFolder = false;
    bool ChangesShowInFolder(const std::string&) override { return changesShowInFolder; }
    bool FileExists(const std::string& path) override;
    CopyResult CopyFileNoOverwrite(const std::string& from, const std::string& to) override;
    DeleteResult DeleteFile(const std::string& path) override;

    bool ShellOpen(const std::string& target, int nShowCmd) override;
    std::string FindExecutable(const std::string& target) override;
    std::string ListEntryForPath(const std::string& path) override { return path; }

    std::vector<ProcessInfo> Processes() override { return processes; }
    std::vector<WindowInfo> TopLevelWindows() override { return windows; }
    void RequestWindowClose(std::uint64_t window) override;
    std::string ProcessExeName(int pid) override;

    void MouseMoveAbsolute(int x65536, int y65536) override { Record({InputKind::Move, x65536, y65536, nowMs}); }
    void MouseLeftDown() override { Record({InputKind::LeftDown, 0, 0, nowMs}); }
    void MouseLeftUp() override { Record({InputKind::LeftUp, 0, 0, nowMs}); }
    void MouseWheel(int delta) override { Record({InputKind::Wheel, delta, 0, nowMs}); }

    void EnableShutdownPrivilege() override { ++privilegeRequests; }
    void RequestShutdown() override {
        ++shutdownRequests;
        Event("shutdown");
    }
    bool Hibernate() override;
    void SetPowerEventHandler(std::function<void(int)> handler) override { powerHandler = std::move(handler); }

    void Beep() override {
        ++beeps;
        Event("beep");
    }

private:
    void Record(const Input& input);
    void Event(const std::string& what) {
        if (onEvent) onEvent(what);
    }
};

}  // namespace kal
