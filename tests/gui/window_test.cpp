// The main window over the real logic on the simulated machine: captions,
// menus and the forwarding of the user's actions.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "KalvorethDlg.h"
#include "KalvorethWindow.h"
#include "PopupProbe.h"
#include "SimPlatform.h"
#include "dialogs/DialogFrame.h"

namespace kal::gui {
namespace {

using Entries = std::vector<std::string>;
namespace fs = std::filesystem;

// Returns the file's bytes unchanged, CR and LF included. A file that cannot be opened gives an
// empty string, not an error, so callers see it as a wrong size or missing text.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test its own data folder, with a settings file and an empty list, and the real logic
// joined to a shown window. Tests act on the window or on `dlg`, then read the window or the files
// in `dir` to see what came of it.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        // The test's name is part of the folder name, so tests run at the same time in separate
        // processes do not write into each other's files.
        dir = fs::temp_directory_path() / ("kal-gui-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The delivered settings: 1 h countdown, LINK mode, shut down, never-saved position.
        const std::int32_t fields[23] = {0, 1, 0, 0, 0, 1, 0, static_cast<std::int32_t>(sim.FromLocal({2011, 1, 1, 0, 0, 0})),
                                         0, 0, 12, 0, 5, 0, 0, 0, 0, 10000, 10000, 10, 1, 0, 0};
        std::ofstream settings(dir / "settings.txt", std::ios::binary);
        // Each field is written as four bytes, lowest first: 10000 (0x2710) becomes 10 27 00 00.
        // Field i therefore starts at byte 4 * i and the file is 23 * 4 = 92 bytes long; the tests
        // below read saved fields back by these offsets.
        for (std::int32_t v : fields)
            for (int b = 0; b < 4; ++b) settings.put(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * b)) & 0xFF));
        // Closing flushes the stream, so the whole file is on disk before the logic starts.
        settings.close();
        std::ofstream(dir / "link_path.txt", std::ios::binary).close();

        dlg = std::make_unique<CKalvorethDlg>(sim, window);
        // The folder has to be set before OnInitDialog, so that the logic starts from this test's
        // files.
        dlg->m_strDataDir = dir.string();
        window.SetDialog(dlg.get());
        dlg->OnInitDialog();
        window.StopTimer();  // ticks would only redraw the clock here
        window.show();
    }
    ~WindowTest() override {
        // The window outlives the logic here, so it must let go of its pointer before `dlg` is
        // destroyed.
        window.SetDialog(nullptr);
        dlg->OnDestroy();
        dlg.reset();
        // With an error code remove_all reports a failure instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string Text(int id) { return window.GetItemText(id); }
    // The middle of a control in screen coordinates, rounded by integer division: edges 10 and 31
    // give 20.
    QPoint CentreOf(int id) {
        const Rect r = window.ControlScreenRect(id);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // The order of these members matters: the logic is built on `sim` and `window`, so both are
    // declared before `dlg` and are destroyed after it.
    fs::path dir;
    SimPlatform sim;
    KalvorethWindow window;
    std::unique_ptr<CKalvorethDlg> dlg;
};

TEST_F(WindowTest, ShowsTheCaptionsAndFrameAfterInitialisation) {
    EXPECT_EQ(window.windowTitle().toStdString(), "Kalvoreth");
    const std::pair<int, const char*> captions[] = {
        {IDC_CLOCK, "**:**:**"},      {IDC_COUNTDOWN_RADIO, "1h後に電源を切る"}, {IDC_SETTIME_RADIO, "指定時刻に電源を切る"},
        {IDC_TIME_GROUP, "指定の時間"}, {IDC_SET, "SET"},                           {IDC_LINK, "LINK"},
        {IDC_STARTUP, "ｽﾀｰﾄｱｯﾌﾟ"},     {IDC_30M, "30m"},                           {IDC_1H, "1h"},
        {IDC_1H30M, "1h30m"},
    };
    for (const auto& [id, caption] : captions) EXPECT_EQ(Text(id), caption) << "control " << id;
    EXPECT_EQ(window.GetRadioIndex(), 0);

    // Outer size 246 x 258, fixed, centred on a never-saved position; no maximise button.
    EXPECT_EQ(window.frameGeometry().size(), QSize(246, 258));
    // Equal smallest and largest sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    // 123 and 129 are half of 246 and 258. On a 1920 x 1080 screen the corner is expected at 960 -
    // 123 = 837 and 540 - 129 = 411.
    EXPECT_EQ(window.pos(), QPoint(desk.width() / 2 - 123, desk.height() / 2 - 129));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(WindowTest, RightClickOnEachControlOpensItsMenu) {
    const struct {
        int id;
        bool opens;
        Entries entries;
    } cases[] = {
        {IDC_SETTIME_RADIO, true, {"現在の時刻に設定する", "リセット", "自動延長機能を有効にする"}},
        {IDC_LINK, true, {"LAUNCHにする", "link_path.txtを開く", "link_path.txtを入れ替える", "LAUNCH"}},
        {IDC_STARTUP, true, {"切替時刻後に機能させる", "各種時間の設定", "LINKを機能させない", "起動待機させる"}},
        {IDC_SET, true, {"シャットダウン", "休止状態"}},
        {IDC_CLOCK, false, {}},
        {IDC_30M, false, {}},
    };
    for (const auto& c : cases) {
        QWidget* control = window.Control(c.id);
        const QPoint global = CentreOf(c.id);
        // The simulated cursor and the event below name the same point, so the control is the same
        // whichever of the two is consulted.
        window.SetFakeCursorPos(global);
        const test::Popup popup = test::ProbePopup([&] {
            // The event goes to the control; what the control does not take reaches the window.
            QContextMenuEvent event(QContextMenuEvent::Mouse, control->mapFromGlobal(global), global);
            QApplication::sendEvent(control, &event);
        });
        EXPECT_EQ(popup.opened, c.opens) << "control " << c.id;
        EXPECT_EQ(popup.entries, c.entries) << "control " << c.id;
    }
}

TEST_F(WindowTest, TrayClicksOpenTheirPopups) {
    const struct {
        bool armed;
        QSystemTrayIcon::ActivationReason reason;
        Entries entries;
    } cases[] = {
        {false, QSystemTrayIcon::Context, {"終了"}},
        {false, QSystemTrayIcon::Trigger, {"終了"}},
        {true, QSystemTrayIcon::Trigger, {"link_path.txtを開く", "link_path.txtを入れ替える", "LAUNCH", "+30m"}},
        {true, QSystemTrayIcon::Context, {"時間の指定", "時間指定起動させない", "終了"}},
    };
    ASSERT_NE(window.TrayIcon(), nullptr);
    EXPECT_FALSE(window.TrayIcon()->icon().isNull());
    // A tray click carries no position of its own, so the cursor is put at a fixed point first.
    window.SetFakeCursorPos(QPoint(700, 20));
    for (const auto& c : cases) {
        // The flag is set directly, without pressing SET, so the window stays shown and the cases
        // do not depend on each other.
        dlg->m_bArmed = c.armed;
        // Emitting the signal takes the place of a click on a real icon, so no tray host has to be
        // running.
        const test::Popup popup = test::ProbePopup([&] { emit window.TrayIcon()->activated(c.reason); });
        EXPECT_TRUE(popup.opened);
        EXPECT_EQ(popup.entries, c.entries) << "armed " << c.armed << " reason " << c.reason;
    }
}

TEST_F(WindowTest, CountdownButtonsReachTheLogic) {
    // 1h comes last on purpose: the delivered settings already show that caption, so as the first
    // case it would pass even if the button did nothing.
    const std::pair<int, const char*> cases[] = {
        {IDC_30M, "30m後に電源を切る"}, {IDC_1H30M, "1h30m後に電源を切る"}, {IDC_1H, "1h後に電源を切る"}};
    for (const auto& [button, caption] : cases) {
        QTest::mouseClick(window.Control(button), Qt::LeftButton);
        EXPECT_EQ(Text(IDC_COUNTDOWN_RADIO), caption);
    }
}

TEST_F(WindowTest, UnchangedTextLeavesTheEditAlone) {
    auto* edit = static_cast<QLineEdit*>(window.Control(IDC_MINUTE_EDIT));
    window.SetItemText(IDC_MINUTE_EDIT, "12");
    // QLineEdit::setText moves the cursor to the end, here 2. A cursor still at 1 after the second
    // call shows that the same text was not set again.
    edit->setCursorPosition(1);
    window.SetItemText(IDC_MINUTE_EDIT, "12");
    EXPECT_EQ(edit->cursorPosition(), 1);
    window.SetItemText(IDC_MINUTE_EDIT, "13");
    EXPECT_EQ(edit->text(), "13");
}

TEST_F(WindowTest, AboutEntryOpensFromF1) {
    window.activateWindow();
    // Key presses act as shortcuts only in an active window, so F1 has to wait for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const test::Popup popup = test::ProbePopup([&] { QTest::keyClick(&window, Qt::Key_F1); });
    EXPECT_EQ(popup.entries, Entries{"Kalvoreth のﾊﾞｰｼﾞｮﾝ情報(&A)..."});
}

TEST_F(WindowTest, DroppedFilesReachTheList) {
    // The file lies in the test's folder and goes away with it.
    const fs::path dropped = dir / "notes.txt";
    std::ofstream(dropped).close();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped.string()))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // A drop event starts out as not accepted, so this shows that the window itself took the drag.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_NE(ReadFile(dir / "link_path.txt").find(dropped.string()), std::string::npos);
}

// A dropped name is the file system's own bytes, whatever they are: a name in
// Shift-JIS reaches the list as a line that reads back as that file, never as
// U+FFFD. The data is the raw text/uri-list a file manager sends.
TEST_F(WindowTest, DroppedNamesKeepTheirOwnBytes) {
    const std::string sjis = "\x83\x65\x83\x58\x83\x67.txt";  // テスト.txt in Shift-JIS
    const std::string folder = dir.string();
    std::ofstream(folder + "/" + sjis).close();
    std::ofstream(folder + "/a b%.txt").close();
    // In a URI only the bytes written with % are decoded: %83e is 0x83 and then the letter e,
    // 0x65, the first two bytes of the Shift-JIS name. The second case adds a comment line, a
    // localhost host, %20 for the space and %25 for the percent sign. The third has no line end
    // and names a file that was not created, yet is still expected in the list.
    struct Case {
        QByteArray uriList;
        std::string path;  // what the logic gets (the simulated machine writes it into the list as it is)
    } cases[] = {
        {"file://" + QByteArray::fromStdString(folder) + "/%83e%83X%83g.txt\r\n", folder + "/" + sjis},
        {"# a comment\r\nfile://localhost" + QByteArray::fromStdString(folder) + "/a%20b%25.txt\r\n",
         folder + "/a b%.txt"},
        {"file://" + QByteArray::fromStdString(folder) + "/%E3%83%86.txt", folder + "/テ.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uriList.toStdString());
        // Each case starts from one entry without a line end, so the comparison below also shows
        // that CR LF goes before the new entry and nothing after it.
        std::ofstream(dir / "link_path.txt", std::ios::binary) << "x.txt";
        QMimeData mime;
        mime.setData("text/uri-list", c.uriList);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        EXPECT_EQ(ReadFile(dir / "link_path.txt"), "x.txt\r\n" + c.path);
    }
    // A file on another host, or no file at all, is not taken.
    for (const QByteArray& other : {QByteArray("file://elsewhere/tmp/x.txt"), QByteArray("https://example.org/x")}) {
        QMimeData mime;
        mime.setData("text/uri-list", other);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        EXPECT_FALSE(enter.isAccepted()) << other.toStdString();
    }
}

// The logic's check refuses a bad hour with its message over the dialog, which
// stays open; a good one closes it and the four times are saved.
TEST_F(WindowTest, TimeSettingsDialogRefusesABadHourThenSaves) {
    // Empties the field and types into it with key events, as a user would. The ASSERT leaves only
    // this lambda, not the test.
    auto type = [](QWidget* page, int id, const char* text) {
        auto* edit = ControlById<QLineEdit>(page, id);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromUtf8(text));
    };
    Entries messages;
    // The answers are nested because the calls are: the outer one runs while OnCommand is still
    // inside the dialog, and the inner one while the click on OK is still inside the message box.
    const bool opened = test::AnswerModal([&] { dlg->OnCommand(ID_TIME_SETTINGS); }, [&](QWidget* form) {
        auto* tabs = ControlById<QTabWidget>(form, 1015);
        ASSERT_NE(tabs, nullptr);
        auto* ok = ControlById<QPushButton>(form, IDOK);
        ASSERT_NE(ok, nullptr);
        // 24 is one more than the last valid hour, 23. Fields are looked up within their own tab
        // page, not in the whole form.
        type(tabs->widget(1), 1006, "24");
        test::AnswerModal([&] { ok->click(); }, [&](QWidget* box) {
            messages.push_back(qobject_cast<QMessageBox*>(box)->text().toStdString());
            // Return presses the box's default button; the box has to close before the click on OK
            // can return.
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_TRUE(form->isVisible());
        type(tabs->widget(0), 1007, "45");
        type(tabs->widget(1), 1006, "06");
        ok->click();
    });
    ASSERT_TRUE(opened);
    // Exactly one message is expected. Had no box opened, the list would be empty and the
    // comparison would fail.
    EXPECT_EQ(messages, Entries{"適切な値を入力してください"});
    const std::string settings = ReadFile(dir / "settings.txt");
    // The size is checked first because the copy below reads 16 bytes from offset 40.
    ASSERT_EQ(settings.size(), 92u);
    std::int32_t saved[4] = {};
    // Byte 40 is field 10 (10 * 4). The four fields from there were delivered as 12, 0, 5, 0;
    // typing 45 and 06 makes them 12, 45, 6, 0, and the two untouched ones keep their values.
    std::memcpy(saved, settings.data() + 40, sizeof saved);
    EXPECT_EQ((std::vector<int>(saved, saved + 4)), (std::vector<int>{12, 45, 6, 0}));
}

TEST_F(WindowTest, CloseButtonEndsTheRunThroughTheLogic) {
    window.close();
    EXPECT_TRUE(window.QuitRequested());
    EXPECT_FALSE(window.isVisible());
    // The logic saved the close time over the never-saved mark.
    const std::string settings = ReadFile(dir / "settings.txt");
    ASSERT_EQ(settings.size(), 92u);
    std::int32_t closed = 0;
    // Byte 28 is field 7 (7 * 4), which the fixture filled with 1 January 2011. The match with the
    // simulated clock is exact, to the second.
    std::memcpy(&closed, settings.data() + 28, 4);
    EXPECT_EQ(closed, static_cast<std::int32_t>(sim.Now()));
}

}  // namespace
}  // namespace kal::gui
