// The main window's events, each handed to the matching handler of the logic.
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPushButton>
#include <QUrl>

#include "KalvorethDlg.h"
#include "KalvorethWindow.h"

namespace kal::gui {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local path a "file:" URI names, as the bytes of the name in the file
// system: the percent escapes decoded to bytes here, never through text, so
// that a name that is no UTF-8 (one in Shift-JIS) keeps its own bytes. Empty
// when the URI names no local file (another host, another scheme, a NUL).
std::string LocalPathOf(QByteArray uri) {
    uri = uri.trimmed();
    if (!uri.toLower().startsWith("file:")) return {};
    QByteArray rest = uri.mid(5);
    if (rest.startsWith("//")) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0) return {};
        const QByteArray host = rest.left(slash).toLower();
        if (!host.isEmpty() && host != "localhost") return {};  // a file of another machine
        rest = rest.mid(slash);
    }
    if (!rest.startsWith('/')) return {};
    const qsizetype end = rest.indexOf('#') >= 0 ? rest.indexOf('#') : rest.indexOf('?');
    if (end >= 0) rest.truncate(end);
    std::string path;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%' && i + 2 < rest.size() && HexDigit(rest[i + 1]) >= 0 && HexDigit(rest[i + 2]) >= 0) {
            c = static_cast<char>(HexDigit(rest[i + 1]) * 16 + HexDigit(rest[i + 2]));
            i += 2;
        }
        if (c == '\0') return {};
        path += c;
    }
    return path;
}

// The local files among dropped URIs, as file-system bytes. The raw
// text/uri-list is read where there is one (Qt's own URLs go through text,
// which turns bytes that are no UTF-8 into U+FFFD); else the URLs' encoded form.
std::vector<std::string> LocalPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (!mime) return paths;
    QList<QByteArray> uris;
    if (mime->hasFormat(QStringLiteral("text/uri-list"))) {
        for (const QByteArray& line : mime->data(QStringLiteral("text/uri-list")).split('\n'))
            if (!line.trimmed().isEmpty() && !line.startsWith('#')) uris.push_back(line);
    } else if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) uris.push_back(url.toEncoded());
    }
    for (const QByteArray& uri : uris) {
        std::string path = LocalPathOf(uri);
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}
}  // namespace

void KalvorethWindow::closeEvent(QCloseEvent* event) {
    if (!m_dlg || m_quitRequested) {
        event->accept();
        return;
    }
    // The logic saves, removes the tray icon and ends the run itself.
    event->ignore();
    m_dlg->OnClose();
}

void KalvorethWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    ApplyFrameSize();
    if (!m_reportedPos || *m_reportedPos != pos()) ReportMove();
}

void KalvorethWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_clockBehind) {
        m_clockBehind = false;
        if (auto* clock = qobject_cast<QLabel*>(Control(IDC_CLOCK)))
            clock->setText(QString::fromStdString(m_texts[IDC_CLOCK]));
    }
    ApplyFrameSize();
}

void KalvorethWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dlg) m_dlg->OnLButtonDblClk();
}

void KalvorethWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The logic reads the cursor and the controls' places and picks the menu.
    event->accept();
    if (m_dlg) m_dlg->OnContextMenu();
}

void KalvorethWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // As in a dialog: Enter presses the focused push button, else the default one.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        auto* target = focused ? focused : qobject_cast<QPushButton*>(Control(IDC_LINK));
        if (target && target->isEnabled()) target->click();
        return;
    }
    case Qt::Key_Escape:
        // Escape does not close the window: closing goes through the close button.
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void KalvorethWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptDrops() && !LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void KalvorethWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = LocalPaths(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    // Drops come in during a blocking wait too (the wait holds back only keys and
    // clicks): like a click, the drop is handed over once the logic is free.
    Deliver([this, paths] {
        if (m_dlg) m_dlg->OnDropFiles(paths);
    });
}

bool KalvorethWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == m_hourEdit || watched == m_minuteEdit)) {
        // A popup menu closing hands the focus back without the user moving it.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && m_dlg) {
            if (watched == m_hourEdit) m_dlg->OnHourEditFocus();
            else m_dlg->OnMinuteEditFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KalvorethWindow::OpenAboutMenu() {
    QMenu menu(this);
    menu.setFont(font());
    QAction* about = menu.addAction(QStringLiteral("Kalvoreth のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
    menu.setActiveAction(about);  // opened from the keyboard: Enter takes it at once
    if (menu.exec(mapToGlobal(QPoint(0, 0))) == about && m_dlg) m_dlg->OnSysCommand(ID_ABOUT);
}

}  // namespace kal::gui
