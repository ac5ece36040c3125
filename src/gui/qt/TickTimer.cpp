#include "TickTimer.h"

#include <QDateTime>
#include <algorithm>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

namespace kal::gui {

namespace {
qint64 WallMs() { return QDateTime::currentMSecsSinceEpoch(); }

#ifdef __linux__
// Arms `fd` for a moment of the wall clock far ahead, to be cancelled by the
// system as soon as the clock is set.
bool ArmForClockSets(int fd) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    itimerspec far{};
    far.it_value.tv_sec = now.tv_sec + 10LL * 365 * 24 * 3600;
    return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) == 0;
}
#endif
}  // namespace

TickTimer::TickTimer(std::function<void()> onTick, QObject* parent) : QObject(parent), m_onTick(std::move(onTick)) {
    WatchClockSets();
}

TickTimer::~TickTimer() {
    delete m_clockWatch;
#ifdef __linux__
    if (m_clockFd >= 0) close(m_clockFd);
#endif
}

void TickTimer::WatchClockSets() {
#ifdef __linux__
    // Without the watch a step of the clock is still caught up, by the tick that
    // comes late: the program answers for every second since its last tick.
    m_clockFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_clockFd < 0) return;
    if (!ArmForClockSets(m_clockFd)) {
        close(m_clockFd);
        m_clockFd = -1;
        return;
    }
    m_clockWatch = new QSocketNotifier(static_cast<qintptr>(m_clockFd), QSocketNotifier::Read);
    connect(m_clockWatch, &QSocketNotifier::activated, this, [this] { OnClockSet(); });
#endif
}

void TickTimer::OnClockSet() {
#ifdef __linux__
    std::uint64_t expirations = 0;
    const ssize_t got = read(m_clockFd, &expirations, sizeof expirations);
    // ECANCELED: the clock was set. Anything else (the far moment came, a spurious
    // wake) is answered the same way: armed again, and a tick to see what is due.
    if (got < 0 && errno == EAGAIN) return;
    if (!ArmForClockSets(m_clockFd)) {
        m_clockWatch->setEnabled(false);
        return;
    }
#endif
    AtOnce();
}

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
