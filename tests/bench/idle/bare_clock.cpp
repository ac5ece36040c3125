// The yardstick with a clock: a bare Qt 6 program whose 100 ms timer shows the time in a label.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>
#include <QWidget>
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w; w.resize(246, 258);
    QLabel label(&w); label.setGeometry(10, 10, 80, 20);
    w.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { QString t = QTime::currentTime().toString("hh:mm:ss"); if (label.text() != t) label.setText(t); });
    timer.start(100);
    return app.exec();
}
