// The yardstick: a bare Qt 6 widget program with a tray icon and a 100 ms timer
// that does nothing.
#include <QApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("bare");
    label.resize(246, 258);
    label.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start(100);
    return app.exec();
}
