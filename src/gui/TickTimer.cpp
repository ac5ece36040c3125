/*
 * Runs the tick callback from a stack of repeating timers, one for each depth of nested ticks.
 * Start and Fire share m_depth and create missing levels through Level; Stop silences them
 * together.
 */
#include "TickTimer.h"

namespace kal::gui {

TickTimer::TickTimer(std::function<void()> onTick, QObject* parent) : QObject(parent), m_onTick(std::move(onTick)) {}

QTimer& TickTimer::Level(int level) {
    while (static_cast<int>(m_levels.size()) <= level) {
        const int l = static_cast<int>(m_levels.size());
        auto timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, this, [this, l] { Fire(l); });
        m_levels.push_back(std::move(timer));
    }
    return *m_levels[static_cast<std::size_t>(level)];
}

void TickTimer::Start(int ms) {
    m_ms = ms;
    m_running = true;
    // Started from inside a tick (a resume, say): every level down to this one runs.
    for (int l = 0; l <= m_depth; ++l) Level(l).start(ms);
}

void TickTimer::Stop() {
    m_running = false;
    for (auto& t : m_levels) t->stop();
}

void TickTimer::Fire(int level) {
    // With one tick open m_depth is 1, so timeouts of level 0 are dropped and those of level 1
    // run.
    if (!m_running || level != m_depth || !m_onTick) return;
    ++m_depth;
    Level(m_depth).start(m_ms);
    m_onTick();
    Level(m_depth).stop();
    --m_depth;
}

}  // namespace kal::gui
