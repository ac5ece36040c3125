// The Platform port on Linux: the system clock, /proc, XDG folders, GIO for
// "open", X11 for windows and synthetic input, logind on the system bus for
// power. No X11 or GLib header leaks out of this file: the Qt program
// includes it.
#pragma once

#include <functional>
#include <memory>

#include "Platform.h"

namespace kal {

class X11Session;
class LogindPower;
class WindowMaximiser;

class LinuxPlatform : public Platform {
public:
    LinuxPlatform();
    ~LinuxPlatform() override;
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    // clock (LinuxClock.cpp)
    Time Now() override;
    std::uint64_t UptimeMs() override;
    LocalTime ToLocal(Time t) override;
    Time FromLocal(const LocalTime& lt) override;
    void Sleep(int ms) override;
    void WaitUntil(Time t) override;
    // While set, the two blocking waits hand each stretch of waiting (in ms) to `wait`
    // instead of sleeping: the program's window uses it to stay painted and to answer
    // the window manager, without handling input or ticking. `wait` may return early;
    // the waits go on until their moment has come.
    void SetWaitHook(std::function<void(int ms)> wait) { waitHook_ = std::move(wait); }

    // program identity (LinuxIdentity.cpp)
    std::string ModulePath() override;
    bool AcquireInstanceLock(const std::string& name) override;

    // folders (LinuxFolders.cpp), shortcuts (LinuxShell.cpp)
    std::string DesktopFolder() override;
    std::string StartupFolder() override;
    char PathSeparator() override;
    std::string ShortcutSuffix() override;
    std::string ResolveShortcutTarget(const std::string& shortcutPath) override;
    std::string CanonicalPath(const std::string& path) override;

    // files (LinuxFiles.cpp)
    bool FileExists(const std::string& path) override;
    CopyResult CopyFileNoOverwrite(const std::string& from, const std::string& to) override;
    DeleteResult DeleteFile(const std::string& path) override;

    // shell (LinuxShell.cpp)
    bool ShellOpen(const std::string& target, int nShowCmd) override;
    std::string FindExecutable(const std::string& target) override;
    std::string ListEntryForPath(const std::string& path) override;

    // processes (LinuxProcesses.cpp), windows (X11Windows.cpp)
    std::vector<ProcessInfo> Processes() override;
    std::vector<WindowInfo> TopLevelWindows() override;
    void RequestWindowClose(std::uint64_t window) override;
    std::string ProcessExeName(int pid) override;

    // synthetic input (X11Input.cpp)
    void MouseMoveAbsolute(int x65536, int y65536) override;
    void MouseLeftDown() override;
    void MouseLeftUp() override;
    void MouseWheel(int delta) override;

    // power (LogindPower.cpp)
    void EnableShutdownPrivilege() override;
    void RequestShutdown() override;
    bool Hibernate() override;
    void SetPowerEventHandler(std::function<void(int)> handler) override;

    // sound (X11Input.cpp)
    void Beep() override;

private:
    std::unique_ptr<X11Session> x11_;
    std::unique_ptr<LogindPower> power_;
    std::unique_ptr<WindowMaximiser> maximiser_;  // last: its watchers stop first
    std::function<void(int)> waitHook_;
};

}  // namespace kal
