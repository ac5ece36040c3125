// Power requests to logind on the system bus, and its sleep notifications.
#pragma once

#include <chrono>
#include <functional>

struct _GDBusConnection;  // NOLINT(bugprone-reserved-identifier): GLib's own name, declared ahead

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
    // there is no system bus). Otherwise waits for the sleep to begin
    // (PrepareForSleep(true)) and end (PrepareForSleep(false)) and returns
    // true. A sleep that has not begun within `sleepStartBound` of the
    // request, or not ended `resumeBound` of awake time after it began,
    // did not happen as asked: false.
    // The caller prepared for this sleep itself: its sleep notice does not
    // reach the event handler, only the resume does.
    bool Hibernate(std::chrono::milliseconds sleepStartBound = std::chrono::seconds(60),
                   std::chrono::milliseconds resumeBound = std::chrono::minutes(10));

    // Calls `handler` with PBT_SUSPEND / PBT_RESUME_SUSPEND on each
    // PrepareForSleep(true/false), from the default GLib main context (the
    // one the program's event loop runs). While a handler is set, a delay
    // inhibitor holds a sleep started from outside until the handler has
    // handled its notice; it is taken again at the resume (and stays when
    // the resume comes while the notice is still being handled). A notice
    // read after its sleep is over (logind no longer preparing for it) is
    // dropped. No handler releases the delay.
    void SetEventHandler(std::function<void(int)> handler);

    // True while we hold the sleep delay inhibitor.
    bool HoldsSleepDelay() const { return inhibitorFd_ >= 0; }

private:
    struct Subscription;
    _GDBusConnection* Bus();
    void TakeSleepDelay();
    void ReleaseSleepDelay();
    bool SleepAhead();  // logind still prepares for a sleep (true when it cannot tell)

    _GDBusConnection* bus_ = nullptr;
    Subscription* subscription_ = nullptr;  // freed by GLib after unsubscribing
    unsigned int subscriptionId_ = 0;
    int inhibitorFd_ = -1;
};

}  // namespace kal
