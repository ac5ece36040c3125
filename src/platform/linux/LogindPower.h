// Power requests to logind on the system bus, and its sleep notifications.
#pragma once

#include <chrono>
#include <functional>

struct _GDBusConnection;

namespace kal {

class LogindPower {
public:
    LogindPower() = default;
    ~LogindPower();
    LogindPower(const LogindPower&) = delete;
    LogindPower& operator=(const LogindPower&) = delete;

    // Asks logind to power off; the answer does not matter to us.
    void PowerOff();

    // Asks logind to hibernate. False at once when the request fails (or
    // there is no system bus). Otherwise waits for the resume
    // (PrepareForSleep(false)) and returns true; gives up waiting when the
    // sleep has not begun within `sleepStartBound` of the request, or the
    // resume has not come `resumeBound` of awake time after it began.
    bool Hibernate(std::chrono::milliseconds sleepStartBound = std::chrono::seconds(60),
                   std::chrono::milliseconds resumeBound = std::chrono::minutes(10));

    // Calls `handler` with PBT_SUSPEND / PBT_RESUME_SUSPEND on each
    // PrepareForSleep(true/false), from the default GLib main context (the
    // one the program's event loop runs).
    void SetEventHandler(std::function<void(int)> handler);

private:
    struct Subscription;
    _GDBusConnection* Bus();

    _GDBusConnection* bus_ = nullptr;
    Subscription* subscription_ = nullptr;  // freed by GLib after unsubscribing
    unsigned int subscriptionId_ = 0;
};

}  // namespace kal
