// The 100 ms tick. Every timeout is handed on through the event queue, so a tick
// handler that opens a modal dialog keeps receiving ticks inside the dialog's
// loop (a timer's own handler is never re-entered by Qt). At most one tick waits
// in the queue at a time, and a stopped timer delivers no waiting tick.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace kal::gui {

class TickTimer : public QObject {
public:
    explicit TickTimer(std::function<void()> onTick, QObject* parent = nullptr);
    void Start(int ms);
    void Stop();
    bool IsActive() const { return m_timer.isActive(); }

private:
    void Post();
    std::function<void()> m_onTick;
    QTimer m_timer;
    bool m_pending = false;
};

}  // namespace kal::gui
