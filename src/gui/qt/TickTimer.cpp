#include "TickTimer.h"

#include <QDateTime>
#include <algorithm>

namespace kal::gui {

namespace {
qint64 WallMs() { return QDateTime::currentMSecsSinceEpoch(); }
}  // namespace

TickTimer::TickTimer(std::function<void()> onTick, QObject* parent) : QObject(parent), m_onTick(std::move(onTick)) {}

QTimer& TickTimer::Level(int level) {
    while (static_cast<int>(m_levels.size()) <= level) {
        const int l = static_cast<int>(m_levels.size());
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        // Precise: a coarse timer may fire a little early, before the second it waits for.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer.get(), &QTimer::timeout, this, [this, l] { Fire(l); });
        m_levels.push_back(std::move(timer));
    }
    return *m_levels[static_cast<std::size_t>(level)];
}

void TickTimer::Arm() {
    for (int l = 0; l < static_cast<int>(m_levels.size()); ++l)
        if (l != m_depth) m_levels[static_cast<std::size_t>(l)]->stop();
    if (!m_running || m_holds > 0) {
        if (m_depth < static_cast<int>(m_levels.size())) Level(m_depth).stop();
        return;
    }
    const qint64 left = std::clamp<qint64>(m_dueMs - WallMs(), 0, 24 * 3600 * 1000);
    Level(m_depth).start(static_cast<int>(left));
}

void TickTimer::Start(int ms) {
    m_ms = ms;
    m_running = true;
    m_dueMs = WallMs() + ms;
    Arm();
}

void TickTimer::Stop() {
    m_running = false;
    for (auto& t : m_levels) t->stop();
}

void TickTimer::ScheduleAt(qint64 wallMs) {
    m_dueMs = wallMs;
    Arm();
}

void TickTimer::AtOnce() {
    m_dueMs = std::min(m_dueMs, WallMs());
    Arm();
}

void TickTimer::Hold() {
    ++m_holds;
    Arm();
}

void TickTimer::Release() {
    if (m_holds > 0) --m_holds;
    Arm();
}

void TickTimer::Fire(int level) {
    if (!m_running || level != m_depth || m_holds > 0 || !m_onTick) return;
    ++m_depth;
    // Until this tick names the next moment, loops it opens tick at the plain period.
    m_dueMs = WallMs() + m_ms;
    Arm();
    m_onTick();
    Level(m_depth).stop();
    --m_depth;
    Arm();
}

}  // namespace kal::gui
