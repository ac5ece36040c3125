// The tick, called straight from its timer, when the program asks for it: at a
// moment of the wall clock it names after each tick, at once after a user action,
// or at the period given to Start until the first tick names a moment. Qt never
// re-enters a timer's own handler, so a tick that opens a modal dialog would get
// no ticks inside the dialog's loop: each level of ticks, one inside the other,
// has its own timer, and only the innermost level's timer is armed. While held
// (a blocking wait of the program) no tick runs; one that falls due meanwhile
// runs when the hold ends. The timers sleep on the monotonic clock: when the
// wall clock is set (where the system tells, Linux) a tick runs at once and the
// sleep is measured again.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace kal::gui {

class TickTimer : public QObject {
public:
    explicit TickTimer(std::function<void()> onTick, QObject* parent = nullptr);
    ~TickTimer() override;
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;
    void Start(int ms);  // ticking on: the first tick after `ms`
    void Stop();
    bool IsActive() const { return m_running; }
    // The next tick when the wall clock reaches `wallMs` (ms since 1970); at once if it has.
    void ScheduleAt(qint64 wallMs);
    // A tick as soon as the event loop is free (never sooner than what is scheduled).
    void AtOnce();
    void Hold();
    void Release();
    bool Held() const { return m_holds > 0; }

private:
    void WatchClockSets();
    void OnClockSet();
    QTimer& Level(int level);
    void Arm();
    void Fire(int level);

    std::function<void()> m_onTick;
    std::vector<std::unique_ptr<QTimer>> m_levels;
    int m_ms = 100;
    qint64 m_dueMs = 0;  // wall clock
    int m_depth = 0;     // ticks running, one inside the other
    int m_holds = 0;
    bool m_running = false;
    int m_clockFd = -1;  // a timer that the system cancels when the wall clock is set
    QSocketNotifier* m_clockWatch = nullptr;
};

}  // namespace kal::gui
