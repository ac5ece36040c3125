// The Platform port on Windows: Win32 calls with UTF-16 strings. No Windows
// header leaks out of this file, so the Win32 program can include it beside
// the core's headers. (The core's names MB_OK, IDOK, SW_SHOW ... collide with
// <windows.h> macros: include this header and the core's before <windows.h>.)
//
// Construct it on the program's window thread: it joins that thread to a
// single-threaded COM apartment, which the shell calls need.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform.h"

namespace kal {

class WindowsPlatform : public Platform {
public:
    // With a non-empty `powerRecordFile`, shutdown and hibernation are not
    // requested from the system: each request is appended to that file as
    // one line ("privilege", "shutdown", "hibernate"), and the hibernation
    // returns at once as if the PC had resumed. For tests.
    explicit WindowsPlatform(std::string powerRecordFile = {});
    ~WindowsPlatform() override;
    WindowsPlatform(const WindowsPlatform&) = delete;
    WindowsPlatform& operator=(const WindowsPlatform&) = delete;

    // The record file named by the environment variable KALVORETH_POWER_RECORD,
    // or empty: how a test run of the real program reaches the recording seam.
    static std::string PowerRecordFromEnvironment();

    // The window procedure's WM_POWERBROADCAST: pass its wParam. Suspend and
    // resume reach the handler set with SetPowerEventHandler as PowerEvent
    // values, a resume once however many resume notifications Windows sends.
    // The window procedure then returns TRUE.
    void OnPowerBroadcast(std::uintptr_t wParam);

    // A shortcut (.lnk) at `shortcutPath` to the program `target`, starting in
    // `workingFolder` (the target's folder when empty). Replaces an existing one.
    bool CreateShortcut(const std::string& shortcutPath, const std::string& target,
                        const std::string& workingFolder = {});

    // clock (WindowsClock.cpp)
    Time Now() override;
    std::uint64_t UptimeMs() override;
    LocalTime ToLocal(Time t) override;
    Time FromLocal(const LocalTime& lt) override;
    void Sleep(int ms) override;
    void WaitUntil(Time t) override;
    // While set, the two blocking waits hand each stretch of waiting (in ms) to `wait`
    // instead of sleeping: the program's window uses it to stay painted and to answer
    // the system's messages, without handling input or ticking. `wait` may return
    // early; the waits go on until their moment has come.
    void SetWaitHook(std::function<void(int ms)> wait) { waitHook_ = std::move(wait); }
    // The time-zone rules are read from the system once per year in question; the
    // window calls this when the system's time or zone settings change.
    void ForgetTimeZone();

    // program identity (WindowsIdentity.cpp)
    std::string ModulePath() override;
    bool AcquireInstanceLock(const std::string& name) override;

    // folders, shortcuts, files and the shell (WindowsShell.cpp)
    std::string DesktopFolder() override;
    std::string StartupFolder() override;
    char PathSeparator() override;
    std::string ShortcutSuffix() override;
    std::string ResolveShortcutTarget(const std::string& shortcutPath) override;
    std::string CanonicalPath(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool ChangesShowInFolder(const std::string& path) override;
    CopyResult CopyFileNoOverwrite(const std::string& from, const std::string& to) override;
    DeleteResult DeleteFile(const std::string& path) override;
    bool ShellOpen(const std::string& target, int nShowCmd) override;
    std::string FindExecutable(const std::string& target) override;
    std::string ListEntryForPath(const std::string& path) override;

    // processes, windows and synthetic input (WindowsProcesses.cpp)
    std::vector<ProcessInfo> Processes() override;
    std::vector<WindowInfo> TopLevelWindows() override;
    void RequestWindowClose(std::uint64_t window) override;
    std::string ProcessExeName(int pid) override;
    void MouseMoveAbsolute(int x65536, int y65536) override;
    void MouseLeftDown() override;
    void MouseLeftUp() override;
    void MouseWheel(int delta) override;
    void Beep() override;

    // power (WindowsPower.cpp)
    void EnableShutdownPrivilege() override;
    void RequestShutdown() override;
    bool Hibernate() override;
    void SetPowerEventHandler(std::function<void(int)> handler) override;

private:
    // The folder whose disk was last found local, and whether it was (asked once).
    std::wstring m_localFolderAsked;
    bool m_localFolder = false;
    void RecordPowerRequest(const char* what);
    struct ZoneRules;
    const ZoneRules* ZoneOfYear(int year);

    std::string powerRecordFile_;
    std::function<void(int)> powerHandler_;
    std::function<void(int)> waitHook_;
    std::shared_ptr<std::vector<ZoneRules>> zones_;  // rules read so far, by year (WindowsClock.cpp)
    bool resumeDelivered_ = true;  // until a suspend, a resume notification is a repeat
    bool comInitialised_ = false;
    void* instanceLock_ = nullptr;  // the mutex handle, held until the process ends
};

}  // namespace kal
