// The yardstick for the start-up benchmark: a bare Qt 6 tray app with a small
// dialog of the same kind of widgets, a Japanese font and a 100 ms clock timer,
// and no logic at all. Its window title is "bare".
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

// Builds a dialog and a tray icon, then hands control to the event loop, where the program's own
// recurring work is a timer callback that refreshes one label. The QApplication has to exist
// before any widget or pixmap, and as the first object declared it is also destroyed last. Widgets
// created with new get their parent through the layouts, so the dialog on the stack frees them.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setFont(QFont(QStringLiteral("IPAPGothic"), 9));

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("bare"));
    auto* layout = new QGridLayout(&dialog);
    auto* clock = new QLabel(QStringLiteral("**:**:**"));
    clock->setAlignment(Qt::AlignCenter);
    clock->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(new QLabel(QStringLiteral("現在の時間")), 0, 0);
    // Spans columns 1 to 3 beside the caption in column 0, so the outer grid is four columns wide,
    // like the group box in the row below.
    layout->addWidget(clock, 0, 1, 1, 3);
    auto* group = new QGroupBox(QStringLiteral("電源"));
    auto* groupLayout = new QGridLayout(group);
    groupLayout->addWidget(new QRadioButton(QStringLiteral("1h後に電源を切る")), 0, 0, 1, 4);
    groupLayout->addWidget(new QRadioButton(QStringLiteral("指定の時間")), 1, 0, 1, 4);
    groupLayout->addWidget(new QLineEdit(QStringLiteral("12")), 2, 0);
    groupLayout->addWidget(new QLabel(QStringLiteral("時")), 2, 1);
    groupLayout->addWidget(new QLineEdit(QStringLiteral("00")), 2, 2);
    groupLayout->addWidget(new QLabel(QStringLiteral("分")), 2, 3);
    layout->addWidget(group, 1, 0, 1, 4);
    layout->addWidget(new QPushButton(QStringLiteral("30m")), 2, 0);
    layout->addWidget(new QPushButton(QStringLiteral("1h")), 2, 1);
    layout->addWidget(new QPushButton(QStringLiteral("1h30m")), 2, 2);
    layout->addWidget(new QPushButton(QStringLiteral("SET")), 3, 0);
    layout->addWidget(new QCheckBox(QStringLiteral("ｽﾀｰﾄｱｯﾌﾟ")), 3, 1);
    auto* link = new QPushButton(QStringLiteral("LINK"));
    link->setDefault(true);
    layout->addWidget(link, 3, 2);

    QPixmap pixmap(16, 16);
    // A new QPixmap holds undefined pixels, so it must be filled before painting.
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so that painting has ended before the pixmap is
        // copied into the icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::darkBlue, 2));
        painter.drawEllipse(3, 3, 10, 10);
        painter.drawLine(8, 1, 8, 8);
    }
    const QIcon icon(pixmap);
    dialog.setWindowIcon(icon);
    QSystemTrayIcon tray(icon);
    tray.setToolTip(QStringLiteral("bare"));
    tray.show();

    QTimer timer;
    // With clock as the context object, the connection ends when the label is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(&timer, &QTimer::timeout, clock, [clock] {
        const QString text = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        // Ten ticks a second meet a text that changes once a second, so about nine in ten skip the
        // setText.
        if (clock->text() != text) clock->setText(text);
    });
    timer.start(100);

    dialog.show();
    return app.exec();
}
