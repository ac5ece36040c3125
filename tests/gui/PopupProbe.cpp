#include "PopupProbe.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace kal::gui::test {

Popup ProbePopup(const std::function<void()>& action) {
    // Polls until a popup shows (the action may open it later, from the event queue),
    // reads and closes it; gives up a while after the action returned without one.
    Popup popup;
    bool done = false;
    bool returned = false;
    int idle = 0;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done) return;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            popup.opened = true;
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) popup.entries.push_back(a->text().toStdString());
            done = true;
            poll.stop();
            menu->close();
        } else if (returned && ++idle > 50) {
            done = true;
            poll.stop();
        }
    });
    poll.start();
    action();
    returned = true;
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents);
    return popup;
}

bool AnswerModal(const std::function<void()>& action, const std::function<void(QWidget*)>& answer) {
    bool answered = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (answered || !modal || !modal->isVisible()) return;
        answered = true;
        poll.stop();
        answer(modal);
    });
    poll.start();
    action();
    return answered;
}

}  // namespace kal::gui::test
