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
#include "TrayHostWatch.h"
#include "KalvorethDlg.h"
#include "KalvorethWindow.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/PromptDialog.h"

namespace kal::gui {

namespace {
constexpr int kDBusRegisterCheckMs = 1000;
// Mouse messages the logic knows the tray icon's clicks by.
constexpr int kLeftButtonDown = 513;
constexpr int kLeftDoubleClick = 515;
constexpr int kRightButtonDown = 516;
constexpr int kMiddleButtonDown = 519;
}  // namespace

// ---- tray ----

bool KalvorethWindow::TrayAdd(int iconId, const std::string& tip) {
    if (!m_tray) {
        // The hosts are watched from before the icon is made: Qt chooses the D-Bus
        // tray, for the life of the program, when a host is registered at that moment.
        m_trayHosts = new TrayHostWatch(this);
        m_trayOverDBus = m_trayHosts->DBusTrayPresent();
        m_trayHostPresent = TrayHostPresent();
        m_trayHosts->SetOnChange([this] { OnTrayHostsChanged(); });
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
        // A D-Bus tray host shows the icon's own menu on the right button and does
        // not ask the program (an XEmbed tray asks: there the logic's popup opens).
        if (m_trayOverDBus) {
            m_trayMenu = new QMenu(this);
            m_tray->setContextMenu(m_trayMenu);
        }
    }
    TrayModify(iconId, tip);
    // Shown even with no tray host running: Qt embeds the icon once one appears,
    // and the logic is told then.
    if (!m_tray->isVisible()) m_tray->show();
    return m_trayHostPresent;
}

bool KalvorethWindow::TrayHostPresent() const {
    if (m_trayOverDBus) return m_trayHosts->DBusTrayPresent();
    if (m_trayHosts->WatchesX11()) return m_trayHosts->X11TrayPresent();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void KalvorethWindow::OnTrayHostsChanged() {
    const bool present = TrayHostPresent();
    if (present == m_trayHostPresent) return;
    m_trayHostPresent = present;
    // Qt embeds its icon in a new X11 tray, and registers it with a new D-Bus
    // watcher; a registration that came too early is made again, after Qt's.
    if (present && m_trayOverDBus)
        QTimer::singleShot(kDBusRegisterCheckMs, m_trayHosts, [hosts = m_trayHosts] { hosts->RegisterItemIfMissing(); });
    Deliver([this, present] {
        if (m_dlg) m_dlg->OnTrayHostChanged(present);
    });
}

bool KalvorethWindow::TrayModify(int iconId, const std::string& tip) {
    if (!m_tray) return false;
    // Called on every change of the icon or the tip only.
    const QString text = QString::fromStdString(tip);
    if (iconId != m_trayIconId) {
        m_trayIconId = iconId;
        m_tray->setIcon(MakeIcon(iconId));
    }
    if (m_tray->toolTip() != text) m_tray->setToolTip(text);
    return m_trayHostPresent;
}

void KalvorethWindow::TraySetMenu(const std::vector<MenuItem>& items) {
    if (!m_trayMenu) return;
    m_trayMenu->clear();
    for (const MenuItem& item : items) {
        QAction* action = m_trayMenu->addAction(QString::fromStdString(item.text));
        // Ctrl and Shift are read by the command itself, as it runs.
        connect(action, &QAction::triggered, this, [this, id = item.id] {
            Deliver([this, id] {
                if (m_dlg) m_dlg->OnCommand(id);
            });
        }, Qt::QueuedConnection);
    }
}

bool KalvorethWindow::TrayDelete() {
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
