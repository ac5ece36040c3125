#include "TickTimer.h"

namespace kal::gui {

TickTimer::TickTimer(std::function<void()> onTick, QObject* parent) : QObject(parent), m_onTick(std::move(onTick)) {
    connect(&m_timer, &QTimer::timeout, this, &TickTimer::Post);
}

void TickTimer::Start(int ms) { m_timer.start(ms); }

void TickTimer::Stop() { m_timer.stop(); }

void TickTimer::Post() {
    if (m_pending) return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            if (m_timer.isActive() && m_onTick) m_onTick();
        },
        Qt::QueuedConnection);
}

}  // namespace kal::gui
