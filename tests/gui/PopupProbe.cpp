#include "PopupProbe.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace kal::gui::test {

Popup ProbePopup(const std::function<void()>& action) {
    Popup popup;
    bool probed = false;
    QTimer::singleShot(0, [&] {
        probed = true;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        popup.opened = true;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) popup.entries.push_back(a->text().toStdString());
        menu->close();
    });
    action();
    while (!probed) QCoreApplication::processEvents(QEventLoop::AllEvents);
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
