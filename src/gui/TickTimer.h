// The 100 ms tick, called straight from its timer. Qt never re-enters a timer's
// own handler, so a tick that opens a modal dialog would get no ticks inside the
// dialog's loop: each running tick therefore starts a timer one level deeper,
// which ticks inside any loop the tick opens and stops when the tick returns.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace kal::gui {

class TickTimer : public QObject {
public:
    explicit TickTimer(std::function<void()> onTick, QObject* parent = nullptr);
    void Start(int ms);
    void Stop();
    bool IsActive() const { return m_running; }

private:
    QTimer& Level(int level);
    void Fire(int level);

    std::function<void()> m_onTick;
    std::vector<std::unique_ptr<QTimer>> m_levels;
    int m_ms = 100;
    int m_depth = 0;  // ticks running, one inside the other
    bool m_running = false;
};

}  // namespace kal::gui
