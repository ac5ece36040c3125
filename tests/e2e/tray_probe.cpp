// The tray icon of the main window alone, driven from standard input, for the
// end-to-end tests that look at it from the tray host's side:
//   prints "shown" once the icon is shown with the program's icon and name;
//   on the line "quit-mark" switches to the icon of a list that ends the
//   program, with the tip "1 h 5 m", and prints "changed";
//   ends at the end of its input.
#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <string>

#include "KalvorethWindow.h"
#include "Types.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    kal::gui::KalvorethWindow window;
    window.TrayAdd(kal::IDI_MAIN, "kalvoreth");
    std::printf("shown\n");
    std::fflush(stdout);

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        if (line == "quit-mark") {
            window.TrayModify(kal::IDI_QUIT_MARK, "1 h 5 m");
            std::printf("changed\n");
            std::fflush(stdout);
        }
    });
    return app.exec();
}
