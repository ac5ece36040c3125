// The tray icon, popup menus, message boxes, the small dialogs and the
// keyboard state, as the View port offers them.
#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include "Icons.h"
#include "KalvorethDlg.h"
#include "KalvorethWindow.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/PromptDialog.h"

namespace kal::gui {

namespace {
constexpr int kTrayWatchMs = 1000;
// Mouse messages the logic knows the tray icon's clicks by.
constexpr int kLeftButtonDown = 513;
constexpr int kLeftDoubleClick = 515;
constexpr int kRightButtonDown = 516;
constexpr int kMiddleButtonDown = 519;
}  // namespace

// ---- tray ----

bool KalvorethWindow::TrayAdd(int iconId, const std::string& tip) {
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(this);
        // Queued: the icon's own mouse handler must have returned before the logic runs,
        // since a command chosen from the menu (終了) removes the icon and its window.
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            int message = 0;
            switch (reason) {
            case QSystemTrayIcon::Trigger: message = kLeftButtonDown; break;
            case QSystemTrayIcon::Context: message = kRightButtonDown; break;
            case QSystemTrayIcon::DoubleClick: message = kLeftDoubleClick; break;
            case QSystemTrayIcon::MiddleClick: message = kMiddleButtonDown; break;
            default: return;
            }
            Deliver([this, message] {
                if (m_dlg) m_dlg->OnTrayNotify(message);
            });
        }, Qt::QueuedConnection);
    }
    TrayModify(iconId, tip);
    // Shown even with no tray host running: Qt embeds the icon once one appears.
    if (!m_tray->isVisible()) m_tray->show();
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    // The logic asks again for a while only; a tray host may appear at any
    // time later (a panel started by hand, a restarted desktop): watch for
    // it until the logic holds the icon.
    WatchForTray(!available);
    return available;
}

void KalvorethWindow::WatchForTray(bool watch) {
    if (!watch) {
        if (m_trayWatch) m_trayWatch->stop();
        return;
    }
    if (!m_trayWatch) {
        m_trayWatch = new QTimer(this);
        m_trayWatch->setInterval(kTrayWatchMs);
        connect(m_trayWatch, &QTimer::timeout, this, [this] { OnTrayWatch(); });
    }
    if (!m_trayWatch->isActive()) m_trayWatch->start();
}

void KalvorethWindow::OnTrayWatch() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    m_trayWatch->stop();
    // The logic adds its icon (with the current image and tip) and keeps it
    // current from then on; with the icon held, SET hides the window to it.
    Deliver([this] {
        if (m_dlg && !m_dlg->m_bTrayIconAdded) m_dlg->TryAddTrayIcon();
    });
}

bool KalvorethWindow::TrayModify(int iconId, const std::string& tip) {
    if (!m_tray) return false;
    // Called every tick: nothing to send (and no round trip to the X server) unless
    // the icon or the tip changed.
    const QString text = QString::fromStdString(tip);
    if (iconId == m_trayIconId && m_tray->toolTip() == text) return true;
    if (iconId != m_trayIconId) {
        m_trayIconId = iconId;
        m_tray->setIcon(MakeIcon(iconId));
    }
    if (m_tray->toolTip() != text) m_tray->setToolTip(text);
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool KalvorethWindow::TrayDelete() {
    WatchForTray(false);
    if (m_tray) m_tray->hide();
    return true;
}

// ---- menus and messages ----

Point KalvorethWindow::CursorPos() {
    const QPoint p = m_fakeCursor ? *m_fakeCursor : QCursor::pos();
    return {p.x(), p.y()};
}

int KalvorethWindow::TrackPopupMenu(const std::vector<MenuItem>& items, Point at) {
    if (items.empty()) return 0;
    QMenu menu(this);
    menu.setFont(font());
    for (const MenuItem& item : items) menu.addAction(QString::fromStdString(item.text))->setData(item.id);
    // Centred on the point.
    const QSize size = menu.sizeHint();
    const QAction* chosen = menu.exec(QPoint(at.x - size.width() / 2, at.y - size.height() / 2));
    return chosen ? chosen->data().toInt() : 0;
}

QWidget* KalvorethWindow::ModalParent() { return isVisible() && !isMinimized() ? this : nullptr; }

int KalvorethWindow::MessageBox(const std::string& text, unsigned flags) {
    QMessageBox box(ModalParent());
    box.setFont(font());
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(windowTitle());
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));

    struct Choice {
        QPushButton* button;
        int answer;
    };
    std::vector<Choice> choices;
    auto add = [&](const char* label, QMessageBox::ButtonRole role, int answer) {
        choices.push_back({box.addButton(QString::fromUtf8(label), role), answer});
    };
    switch (flags & 0xFu) {
    case MB_OKCANCEL:
        add("OK", QMessageBox::AcceptRole, IDOK);
        add("キャンセル", QMessageBox::RejectRole, IDCANCEL);
        break;
    case MB_YESNO:
        add("はい(&Y)", QMessageBox::YesRole, IDYES);
        add("いいえ(&N)", QMessageBox::NoRole, IDNO);
        break;
    default:
        add("OK", QMessageBox::AcceptRole, IDOK);
        break;
    }
    // The first button is the default; Escape and the close button answer with the last.
    box.setDefaultButton(choices.front().button);
    box.setEscapeButton(choices.back().button);
    if (flags & MB_SETFOREGROUND) {
        box.show();
        box.raise();
        box.activateWindow();
    }
    box.exec();
    for (const Choice& c : choices)
        if (box.clickedButton() == c.button) return c.answer;
    return choices.back().answer;  // the run was ended from outside
}

// ---- dialogs ----

int KalvorethWindow::DoContinueDlg(const std::string& caption) {
    PromptDialog dlg(ContinuePrompt(), QString::fromStdString(caption), ModalParent());
    return dlg.Run();
}

int KalvorethWindow::DoQuitDlg(const std::string& caption) {
    PromptDialog dlg(QuitPrompt(), QString::fromStdString(caption), ModalParent());
    return dlg.Run();
}

void KalvorethWindow::DoAboutDlg() {
    AboutDlg dlg(ModalParent());
    dlg.exec();
}

// ---- keyboard ----

bool KalvorethWindow::IsCtrlDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

bool KalvorethWindow::IsShiftDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

}  // namespace kal::gui
