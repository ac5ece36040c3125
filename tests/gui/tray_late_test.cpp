// A tray host that appears after the logic stopped asking for one (on a real
// X server, through with-x-server.sh, with trayer as the host): the icon is
// added then, its tip follows the logic, and SET hides the window to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "KalvorethDlg.h"
#include "KalvorethWindow.h"
#include "SimPlatform.h"

namespace kal::gui {
namespace {

namespace fs = std::filesystem;

// The number of attempts after which the logic stops asking for the tray.
constexpr int kLogicGivesUpAfter = 120;

class TrayHost {
public:
    TrayHost() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                                  "120", "--height", "24", "--SetDockType", "true", "--expand", "false"});
    }
    ~TrayHost() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool started() { return process_.waitForStarted(5000); }

private:
    QProcess process_;
};

TEST(TrayLateTest, ATrayHostAppearingAfterTheLogicGaveUpGetsAWorkingIcon) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run me on an X server";
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "a tray host runs already";

    const fs::path dir = fs::temp_directory_path() / ("kal-tray-late-" + std::to_string(getpid()));
    fs::create_directories(dir);
    SimPlatform sim;
    {
        // 1 h countdown, LINK mode, shut down, never-saved position.
        const std::int32_t fields[23] = {0, 1, 0, 0, 0, 1, 0,
                                         static_cast<std::int32_t>(sim.FromLocal({2011, 1, 1, 0, 0, 0})),
                                         0, 0, 12, 0, 5, 0, 0, 0, 0, 10000, 10000, 10, 1, 0, 0};
        std::ofstream settings(dir / "settings.txt", std::ios::binary);
        for (std::int32_t v : fields)
            for (int b = 0; b < 4; ++b)
                settings.put(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * b)) & 0xFF));
        std::ofstream(dir / "link_path.txt", std::ios::binary).close();
    }
    KalvorethWindow window;
    auto dlg = std::make_unique<CKalvorethDlg>(sim, window);
    dlg->m_strDataDir = dir.string();
    window.SetDialog(dlg.get());
    dlg->OnInitDialog();
    window.StopTimer();  // the tray is refreshed by hand below
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(dlg->m_bTrayIconAdded);

    // Two minutes without a tray host: the logic has stopped asking.
    dlg->m_nTrayAddAttempts = kLogicGivesUpAfter;
    for (int i = 0; i < 30; ++i) dlg->RefreshTrayIcon();
    EXPECT_EQ(dlg->m_nTrayAddAttempts, kLogicGivesUpAfter);

    TrayHost host;
    ASSERT_TRUE(host.started());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->m_bTrayIconAdded; }, 15000))
        << "the icon was not added when the tray host appeared";
    ASSERT_NE(window.TrayIcon(), nullptr);
    EXPECT_EQ(window.TrayIcon()->toolTip(), QString::fromStdString(dlg->TrayTip()));

    // SET arms the power-off and hides the window to the icon; the tip then
    // shows the time left.
    auto* set = qobject_cast<QAbstractButton*>(window.Control(IDC_SET));
    ASSERT_NE(set, nullptr);
    set->click();
    QTest::qWait(50);
    EXPECT_TRUE(dlg->m_bArmed);
    EXPECT_FALSE(window.isVisible()) << "SET did not hide the window to the tray";
    dlg->RefreshTrayIcon();
    EXPECT_EQ(window.TrayIcon()->toolTip(), QString::fromStdString(dlg->TrayTip()));
    EXPECT_TRUE(window.TrayIcon()->toolTip().endsWith(" m"));

    window.SetDialog(nullptr);
    dlg->OnDestroy();
    dlg.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace kal::gui
