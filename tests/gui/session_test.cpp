// How the program meets the desktop session: the platform it asks Qt for, what
// it says about a Wayland session, and Qt's own texts in Japanese.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <memory>

#include "DesktopSession.h"

namespace kal::gui {
namespace {

TEST(Session, WaylandSessionsGoThroughXwaylandWhenItIsThere) {
    struct Case {
        const char *wayland, *sessionType, *display, *qpa;
        const char* expected;
    };
    const Case cases[] = {
        {"wayland-0", "wayland", ":0", nullptr, "xcb;wayland"},
        {"wayland-0", nullptr, ":1", "", "xcb;wayland"},
        {nullptr, "wayland", ":0", nullptr, "xcb;wayland"},  // WAYLAND_DISPLAY left to Qt's default
        {"wayland-0", "wayland", nullptr, nullptr, ""},      // no X11 display: Qt's own choice (Wayland)
        {"wayland-0", "wayland", "", nullptr, ""},
        {"wayland-0", "wayland", ":0", "wayland", ""},       // the user's choice stands
        {"wayland-0", "wayland", ":0", "offscreen", ""},
        {nullptr, "x11", ":0", nullptr, ""},                 // an X11 session: nothing to choose
        {"", "", ":0", nullptr, ""},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChoosePlatform(c.wayland, c.sessionType, c.display, c.qpa), c.expected)
            << (c.wayland ? c.wayland : "-") << " " << (c.sessionType ? c.sessionType : "-") << " "
            << (c.display ? c.display : "-") << " " << (c.qpa ? c.qpa : "-");
    }
}

TEST(Session, ThePlatformIsAnArgumentAfterTheProgramsOwn) {
    char program[] = "kalvoreth";
    char extra[] = "-style=fusion";
    char* argv[] = {program, extra, nullptr};
    AppArguments chosen(2, argv, "xcb;wayland");
    ASSERT_EQ(chosen.Count(), 4);
    EXPECT_STREQ(chosen.Values()[0], "kalvoreth");
    EXPECT_STREQ(chosen.Values()[1], "-style=fusion");
    EXPECT_STREQ(chosen.Values()[2], "-platform");
    EXPECT_STREQ(chosen.Values()[3], "xcb;wayland");
    EXPECT_EQ(chosen.Values()[4], nullptr);

    AppArguments none(2, argv, "");
    ASSERT_EQ(none.Count(), 2);
    EXPECT_EQ(none.Values()[2], nullptr);
}

TEST(Session, WhatCannotWorkIsSaidOnlyInWaylandSessions) {
    EXPECT_EQ(SessionLimitNotice("xcb", false, true), "");
    EXPECT_EQ(SessionLimitNotice("offscreen", false, false), "");
    const std::string viaXwayland = SessionLimitNotice("xcb", true, true);
    EXPECT_NE(viaXwayland.find("through Xwayland"), std::string::npos) << viaXwayland;
    EXPECT_NE(viaXwayland.find("native Wayland programs"), std::string::npos) << viaXwayland;
    const std::string native = SessionLimitNotice("wayland", true, false);
    EXPECT_NE(native.find("cannot work"), std::string::npos) << native;
    EXPECT_NE(native.find("DISPLAY"), std::string::npos) << native;
    // A native Wayland start outside a Wayland session (QT_QPA_PLATFORM=wayland) says so too.
    EXPECT_NE(SessionLimitNotice("wayland", false, true), "");
}

TEST(Session, QtsOwnTextsAreJapanese) {
    ASSERT_TRUE(LoadQtTranslations(*qApp)) << "install qt6-translations-l10n";
    // The file dialog's columns and an edit field's context menu.
    QFileSystemModel model;
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString().toStdString(), "名前");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString().toStdString(), "サイズ");
    QLineEdit edit;
    edit.setText(QStringLiteral("x"));
    edit.selectAll();
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    EXPECT_FALSE(texts.contains(QStringLiteral("&Copy"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("コピー")).size() == 1) << texts.join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace kal::gui
