// Maximises the window a launch opens, once it appears: launches with the
// maximise show command hand the launched process (and the startup
// notification id its environment carried) to a watcher, which looks for a
// new top-level window of that process, or of one it started, or one that
// names the id, and asks the window manager to maximise it (EWMH
// _NET_WM_STATE). Each watcher runs on its own thread with its own X
// connection, sleeping between looks, and gives up after a bounded time, so
// neither the program nor the list run waits for a slow program.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kal {

class WindowMaximiser {
public:
    WindowMaximiser() = default;
    ~WindowMaximiser();  // stops and joins every watcher
    WindowMaximiser(const WindowMaximiser&) = delete;
    WindowMaximiser& operator=(const WindowMaximiser&) = delete;

    // A fresh id for the environment of a launch (DESKTOP_STARTUP_ID).
    static std::string NewStartupId();

    // Watches for the window of a launch: `pid` is the launched process
    // (0 when unknown), `startupId` the id it was given (may be empty).
    void Watch(int pid, const std::string& startupId,
               std::chrono::milliseconds bound = std::chrono::seconds(10));

    // Waits until every watcher has finished (for tests).
    void WaitForAll();

private:
    struct Watcher {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void Reap(bool all);

    std::mutex mutex_;
    std::vector<std::unique_ptr<Watcher>> watchers_;
    std::atomic<bool> stop_{false};
};

}  // namespace kal
