// The operating-system services the program needs, grouped by concern.
// One implementation per system (linux/, windows/) and a simulated machine
// for tests (sim/).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Types.h"

namespace kal {

class Platform {
public:
    virtual ~Platform() = default;

    // ---- clock ----
    virtual Time Now() = 0;                          // seconds since 1970, UTC
    virtual std::uint64_t UptimeMs() = 0;            // since boot, suspended time included
    virtual LocalTime ToLocal(Time t) = 0;           // local calendar fields of t
    virtual Time FromLocal(const LocalTime& lt) = 0; // daylight saving decided by the system
    virtual void Sleep(int ms) = 0;                  // blocks the thread
    virtual void WaitUntil(Time t) = 0;              // blocks until Now() >= t, without spinning

    // ---- program identity ----
    virtual std::string ModulePath() = 0;  // full path of the program file
    // Takes the single-instance lock named `name`; false when another process holds it.
    // The lock is held until the process ends.
    virtual bool AcquireInstanceLock(const std::string& name) = 0;

    // ---- folders and shortcuts ----
    virtual std::string DesktopFolder() = 0;
    virtual std::string StartupFolder() = 0;
    virtual char PathSeparator() = 0;           // '/' or '\\'
    virtual std::string ShortcutSuffix() = 0;   // ".desktop" or ".lnk"
    // The target program of a shortcut file; empty when it cannot be read as one.
    virtual std::string ResolveShortcutTarget(const std::string& shortcutPath) = 0;
    // The one real path of an existing file, every link on the way resolved:
    // two paths name the same file when these are equal. `path` itself when it
    // cannot be resolved.
    virtual std::string CanonicalPath(const std::string& path) = 0;

    // Every change of `path` shows as a change in its folder: a file of one name (no
    // other hard link, not a link to a file elsewhere) on a local disk, or no such
    // file yet in a folder on a local disk. False where this cannot be told.
    virtual bool ChangesShowInFolder(const std::string& path) {
        (void)path;
        return false;
    }

    // ---- files the shell calls touch ----
    virtual bool FileExists(const std::string& path) = 0;
    enum class CopyResult { Ok, TargetExists, Failed };
    virtual CopyResult CopyFileNoOverwrite(const std::string& from, const std::string& to) = 0;
    enum class DeleteResult { Ok, NotFound, Failed };
    virtual DeleteResult DeleteFile(const std::string& path) = 0;

    // ---- shell ----
    // Opens a document, folder, URL or program as the "open" verb does.
    virtual bool ShellOpen(const std::string& target, int nShowCmd) = 0;
    // File name (with extension) of the program that would open `target`; empty when none.
    virtual std::string FindExecutable(const std::string& target) = 0;
    // How a dropped file is written into the list so that it reads back as that file
    // (a list line must not start with '/', '-' or '*').
    virtual std::string ListEntryForPath(const std::string& path) = 0;

    // ---- processes and windows ----
    struct ProcessInfo {
        int pid = 0;
        std::string exeName;  // file name of the executable, with extension
    };
    struct WindowInfo {
        std::uint64_t id = 0;
        bool owned = false;    // has an owner window (transient)
        bool visible = false;
        int pid = 0;
    };
    virtual std::vector<ProcessInfo> Processes() = 0;
    virtual std::vector<WindowInfo> TopLevelWindows() = 0;  // Z order, topmost first
    virtual void RequestWindowClose(std::uint64_t window) = 0;
    virtual std::string ProcessExeName(int pid) = 0;         // empty when unknown

    // ---- synthetic input ----
    virtual void MouseMoveAbsolute(int x65536, int y65536) = 0;  // 1/65536 of the primary screen
    virtual void MouseLeftDown() = 0;
    virtual void MouseLeftUp() = 0;
    virtual void MouseWheel(int delta) = 0;  // 120 per notch, positive away from the user

    // ---- power ----
    virtual void EnableShutdownPrivilege() = 0;
    virtual void RequestShutdown() = 0;
    // Hibernates; returns true after the resume, false at once when the request fails.
    virtual bool Hibernate() = 0;
    // Suspend and resume notifications (PowerEvent values) reach this handler on the
    // program's thread.
    virtual void SetPowerEventHandler(std::function<void(int)> handler) = 0;

    // ---- sound ----
    virtual void Beep() = 0;  // the system's exclamation sound
};

}  // namespace kal
