// The main window's controls and the window itself, as the View port sees them.
#include "KalvorethWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWindow>

#include "ClockLabel.h"
#include "Icons.h"
#include "KalvorethDlg.h"
#include "SpinButtons.h"
#include "TickTimer.h"

namespace kal::gui {

namespace {

enum class Kind { Label, Clock, Radio, Push, Group, Edit, Spin, Check, Indicator };

struct ControlTemplate {
    int id;  // 0: a plain label that nothing addresses
    Kind kind;
    const char* text;
    int x, y, width, height;  // dialog units
};

// In tab order; later controls lie above earlier ones.
constexpr ControlTemplate kControls[] = {
    {0, Kind::Label, "現在の時間", 11, 16, 35, 8},
    {IDC_CLOCK, Kind::Clock, "**:**:**", 49, 16, 36, 8},
    {IDC_COUNTDOWN_RADIO, Kind::Radio, "1h30m後に電源を切る", 12, 38, 80, 10},
    {IDC_SETTIME_RADIO, Kind::Radio, "指定時刻に電源を切る", 12, 56, 78, 10},
    {IDC_LINK, Kind::Push, "LINK", 93, 33, 34, 38},
    {IDC_TIME_GROUP, Kind::Group, "指定の時間", 11, 75, 116, 38},
    {IDC_HOUR_EDIT, Kind::Edit, "", 23, 89, 37, 15},
    {IDC_HOUR_SPIN, Kind::Spin, "", 50, 103, 10, 14},
    {0, Kind::Label, "時", 64, 92, 8, 8},
    {IDC_MINUTE_EDIT, Kind::Edit, "", 76, 89, 37, 15},
    {IDC_MINUTE_SPIN, Kind::Spin, "", 103, 103, 10, 14},
    {0, Kind::Label, "分", 116, 92, 8, 8},
    {IDC_SET, Kind::Push, "SET", 11, 122, 44, 14},
    {IDC_30M, Kind::Push, "30m", 55, 122, 24, 14},
    {IDC_1H, Kind::Push, "1h", 79, 122, 24, 14},
    {IDC_1H30M, Kind::Push, "1h30m", 103, 122, 24, 14},
    {IDC_STARTUP, Kind::Check, "ｽﾀｰﾄｱｯﾌﾟ", 88, 15, 45, 10},
    {IDC_INDICATOR, Kind::Indicator, "", 88, 26, 38, 1},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

void SetButtonChecked(QAbstractButton* b, bool checked) {
    if (b->isChecked() == checked) return;
    // An exclusive radio refuses to be cleared directly.
    const bool exclusive = b->autoExclusive();
    if (!checked && exclusive) b->setAutoExclusive(false);
    b->setChecked(checked);
    if (!checked && exclusive) b->setAutoExclusive(true);
}

Rect ToRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// Asks for a tick at once whenever the user acts or a window or a menu opens or
// closes: a handler may have changed what is due, and a nested loop must tick.
class ActivityWatch : public QObject {
public:
    ActivityWatch(TickTimer* tick, QObject* parent) : QObject(parent), m_tick(tick) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::Close:
        case QEvent::WindowStateChange: m_tick->AtOnce(); break;
        case QEvent::Show:
        case QEvent::Hide:
            // Windows, dialogs and menus only, not every control shown with them.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) m_tick->AtOnce();
            break;
        default: break;
        }
        return false;
    }

private:
    TickTimer* m_tick;
};

}  // namespace

KalvorethWindow::KalvorethWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setFont(UiFont());
    m_du = DialogUnits::Of(font());
    setWindowIcon(MakeIcon(IDI_MAIN));
    BuildControls();
    setFixedSize(m_outerSize);
    m_tick = new TickTimer(
        [this] {
            if (m_dlg) m_dlg->OnTickTimer();
        },
        this);
    m_activityWatch = new ActivityWatch(m_tick, this);
    qApp->installEventFilter(m_activityWatch);
    // X11 has no per-window system menu to extend: the About entry opens from the
    // keys that open a system menu, and from F1.
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Space), QKeySequence(Qt::Key_F1)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &KalvorethWindow::OpenAboutMenu);
    }
}

KalvorethWindow::~KalvorethWindow() = default;

void KalvorethWindow::BuildControls() {
    auto command = [this](int id) {
        return [this, id] {
            if (m_dlg) m_dlg->OnCommand(id);
        };
    };
    for (const ControlTemplate& t : kControls) {
        const QRect r = m_du.Rect(t.x, t.y, t.width, t.height);
        const QString text = QString::fromUtf8(t.text);
        QWidget* w = nullptr;
        switch (t.kind) {
        case Kind::Label:
            w = new QLabel(text, this);
            break;
        case Kind::Clock: {
            auto* clock = new ClockLabel(text, this);
            clock->setAlignment(Qt::AlignCenter);
            clock->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            clock->setLineWidth(1);
            w = clock;
            break;
        }
        case Kind::Radio: {
            auto* radio = new QRadioButton(text, this);
            connect(radio, &QRadioButton::clicked, this, command(t.id));
            (t.id == IDC_COUNTDOWN_RADIO ? m_countdownRadio : m_setTimeRadio) = radio;
            w = radio;
            break;
        }
        case Kind::Push: {
            auto* button = new QPushButton(text, this);
            button->setDefault(t.id == IDC_LINK);
            connect(button, &QPushButton::clicked, this, command(t.id));
            w = button;
            break;
        }
        case Kind::Check: {
            auto* check = new QCheckBox(text, this);
            connect(check, &QCheckBox::clicked, this, command(t.id));
            w = check;
            break;
        }
        case Kind::Group:
            w = new QGroupBox(text, this);
            break;
        case Kind::Edit: {
            auto* edit = new QLineEdit(this);
            edit->installEventFilter(this);
            connect(edit, &QLineEdit::textChanged, this,
                    [this, id = t.id](const QString& now) { m_texts[id] = now.toStdString(); });
            (t.id == IDC_HOUR_EDIT ? m_hourEdit : m_minuteEdit) = edit;
            w = edit;
            break;
        }
        case Kind::Spin: {
            // The arrows sit inside the right end of their edit, which gives up that room.
            QLineEdit* buddy = t.id == IDC_HOUR_SPIN ? m_hourEdit : m_minuteEdit;
            auto* spin = new SpinButtons(buddy, this);
            const QRect e = buddy->geometry();
            const int width = m_du.X(t.width);
            spin->setGeometry(e.right() + 1 - width, e.top(), width, e.height());
            buddy->resize(e.width() - width, e.height());
            (t.id == IDC_HOUR_SPIN ? m_hourSpin : m_minuteSpin) = spin;
            m_controls[t.id] = spin;
            continue;
        }
        case Kind::Indicator:
            w = new QWidget(this);
            w->setAutoFillBackground(true);
            m_indicator = w;
            break;
        }
        w->setGeometry(r);
        if (t.id != 0) m_controls[t.id] = w;
    }
    m_minuteSpin->SetBeforeStep([this](int pos, int delta) {
        if (m_dlg) m_dlg->OnMinuteSpinDelta(pos, delta);
    });
}

QWidget* KalvorethWindow::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// ---- controls ----

std::string KalvorethWindow::GetItemText(int id) {
    if (auto known = m_texts.find(id); known != m_texts.end()) return known->second;
    QWidget* w = Control(id);
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text();
    else if (auto* group = qobject_cast<QGroupBox*>(w)) text = group->title();
    return m_texts[id] = text.toStdString();
}

void KalvorethWindow::SetItemText(int id, const std::string& value) {
    if (auto known = m_texts.find(id); known != m_texts.end() && known->second == value) return;
    m_texts[id] = value;
    // The clock of a window hidden in the tray is brought up to date when it shows.
    if (id == IDC_CLOCK && !isVisible()) {
        m_clockBehind = true;
        return;
    }
    QWidget* w = Control(id);
    const QString text = Q(value);
    // Unchanged texts are left alone: no repaint, and an edit keeps its cursor.
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text() != text) label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text() != text) button->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text() != text) edit->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->title() != text) group->setTitle(text);
    }
}

int KalvorethWindow::GetRadioIndex() {
    if (m_countdownRadio->isChecked()) return 0;
    if (m_setTimeRadio->isChecked()) return 1;
    return -1;
}

void KalvorethWindow::SetRadioIndex(int index) {
    SetButtonChecked(m_countdownRadio, index == 0);
    SetButtonChecked(m_setTimeRadio, index == 1);
}

bool KalvorethWindow::GetCheck(int id) {
    auto* button = qobject_cast<QAbstractButton*>(Control(id));
    return button && button->isChecked();
}

void KalvorethWindow::SetCheck(int id, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) SetButtonChecked(button, checked);
}

void KalvorethWindow::SetSpinRange(int id, int lo, int hi) {
    if (id == IDC_HOUR_SPIN) m_hourSpin->SetRange(lo, hi);
    if (id == IDC_MINUTE_SPIN) m_minuteSpin->SetRange(lo, hi);
}

void KalvorethWindow::SetIndicatorColor(Rgb colour) {
    if (m_indicatorColour == colour) return;
    m_indicatorColour = colour;
    QPalette pal = m_indicator->palette();
    pal.setColor(QPalette::Window, QColor(colour.r, colour.g, colour.b));
    m_indicator->setPalette(pal);
}

Rgb KalvorethWindow::ButtonFaceColor() {
    const QColor c = palette().color(QPalette::Button);
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

Rect KalvorethWindow::ControlScreenRect(int id) {
    QWidget* w = Control(id);
    if (!w) return {};
    return ToRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

// ---- the window ----

void KalvorethWindow::SetCaption(const std::string& text) {
    if (windowTitle() != Q(text)) setWindowTitle(Q(text));
}

bool KalvorethWindow::ShowWindow(int nShowCmd) {
    const bool wasVisible = isVisible();
    m_hiddenByLogic = nShowCmd == SW_HIDE;
    switch (nShowCmd) {
    case SW_HIDE:
        hide();
        break;
    case SW_SHOWMINIMIZED:
        showMinimized();
        break;
    case SW_SHOW:
        show();
        SetForeground();
        break;
    default:  // SW_SHOWNORMAL; the window cannot be maximised
        // On X11 a window hidden while minimised can keep the window manager's view
        // of it (the iconic hint, the hidden state) while Qt's own state says
        // normal, and would then map minimised again: shown minimised first, it is
        // restored. (Wayland has no request that takes a window out of minimised.)
        if (!isVisible() && QGuiApplication::platformName() == QLatin1String("xcb")) showMinimized();
        showNormal();
        SetForeground();
        break;
    }
    return wasVisible;
}

bool KalvorethWindow::IsMinimized() { return isMinimized(); }

Point KalvorethWindow::WindowPos() { return {pos().x(), pos().y()}; }

void KalvorethWindow::MoveWindow(int x, int y, int width, int height) {
    m_outerSize = QSize(width, height);
    move(x, y);
    ApplyFrameSize();
    // The move is reported at once, as the caller expects it handled before it goes on;
    // the later notice of the same position from the window system is not reported again.
    ReportMove();
}

void KalvorethWindow::ApplyFrameSize() {
    // Position and size given are those of the frame: the client gets what the
    // window manager's frame leaves.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client(std::max(1, m_outerSize.width() - frame.width()),
                       std::max(1, m_outerSize.height() - frame.height()));
    if (size() != client || minimumSize() != client || maximumSize() != client) setFixedSize(client);
}

void KalvorethWindow::ReportMove() {
    m_reportedPos = pos();
    if (m_dlg) m_dlg->OnMove();
}

Rect KalvorethWindow::DesktopRect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? ToRect(screen->geometry()) : Rect{0, 0, 1024, 768};
}

void KalvorethWindow::SetForeground() {
    if (!isVisible()) return;
    raise();
    activateWindow();
}

void KalvorethWindow::AcceptDropFiles() { setAcceptDrops(true); }

void KalvorethWindow::StartTimer(int ms) { m_tick->Start(ms); }

void KalvorethWindow::StopTimer() { m_tick->Stop(); }

void KalvorethWindow::ScheduleTick(Time at, int withinMs) {
    // A little after the second begins, so that the clock reads that second for sure.
    qint64 due = static_cast<qint64>(at) * 1000 + 2;
    if (withinMs >= 0) due = std::min(due, QDateTime::currentMSecsSinceEpoch() + withinMs);
    m_tick->ScheduleAt(due);
}

bool KalvorethWindow::IsWindowOnScreen() { return isVisible() && !isMinimized(); }

void KalvorethWindow::Deliver(std::function<void()> handlerCall) {
    if (m_tick->Held()) {
        m_deferred.push_back(std::move(handlerCall));
        return;
    }
    handlerCall();
    m_tick->AtOnce();
}

void KalvorethWindow::FlushDeferred() {
    if (m_tick->Held()) return;  // another wait began: its end flushes
    std::vector<std::function<void()>> calls;
    calls.swap(m_deferred);
    for (auto& call : calls) Deliver(std::move(call));
}

void KalvorethWindow::WaitKeepingAlive(int ms) {
    if (ms <= 0) return;
    m_tick->Hold();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    // Paints, window-manager requests (_NET_WM_PING among them) and timers are handled;
    // keys and clicks stay queued for when the program is free again.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_tick->Release();
    if (!m_deferred.empty()) QTimer::singleShot(0, this, [this] { FlushDeferred(); });
}

void KalvorethWindow::EndDialog() {
    m_quitRequested = true;
    hide();
    // Ends the run (and any dialog's loop inside it). Before the run has begun,
    // main() sees QuitRequested() and does not begin it.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void KalvorethWindow::PostQuit(int code) {
    m_quitRequested = true;
    QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

}  // namespace kal::gui
