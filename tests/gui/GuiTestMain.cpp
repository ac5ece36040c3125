// GoogleTest with a QApplication for the widget tests.
#include <gtest/gtest.h>

#include <QApplication>

#include "UiMetrics.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setFont(kal::gui::UiFont());
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
