// The editing dialogs and the open-file dialog, opened through the View port as
// the logic opens them, and used with keys and clicks as a user would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "KalvorethWindow.h"
#include "PopupProbe.h"
#include "SpinButtons.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/TimeSettingsDlg.h"

namespace kal::gui {
namespace {

using Texts = std::vector<std::string>;
using Record = std::function<bool(const Texts&)>;

// The static texts and button captions of `w`, in tab order.
Texts CaptionsOf(const QWidget* w) {
    // children() lists direct children in the order they were added, and the expected lists rest
    // on that order. Captions nested deeper, as those of a tab page's widgets would be, are left
    // out, and so are edits, whose contents TextOf reads.
    Texts texts;
    for (const QObject* child : w->children()) {
        if (const auto* label = qobject_cast<const QLabel*>(child)) texts.push_back(label->text().toStdString());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(child))
            texts.push_back(button->text().toStdString());
    }
    return texts;
}

// Replaces the edit's text by key events rather than setText, so whatever the edit does with typed
// characters is tested too. Selecting all and pressing Backspace comes first, so an empty `text`
// leaves the edit empty. A missing edit fails the test, but the ASSERT returns from this helper
// alone and the caller goes on.
void Type(QWidget* parent, int id, const char* text) {
    auto* edit = ControlById<QLineEdit>(parent, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

std::string TextOf(const QWidget* parent, int id) {
    const auto* edit = ControlById<QLineEdit>(parent, id);
    return edit ? edit->text().toStdString() : "<none>";
}

// Presses OK twice: the logic refuses the first time and the dialog stays open,
// then it accepts.
void OkRefusedThenAccepted(QWidget* dlg) {
    // The first press has to meet a callback that returns false and the second one that returns
    // true. The visibility check sits between them because a dialog that wrongly closed on refusal
    // would take no second press. Using the mouse once and Return once covers both ways to reach
    // OK.
    QTest::mouseClick(ControlById<QPushButton>(dlg, IDOK), Qt::LeftButton);
    EXPECT_TRUE(dlg->isVisible()) << "a refused OK keeps the dialog open";
    QTest::keyClick(dlg, Qt::Key_Return);  // OK is the default button
}

// One row of the table below: what the dialog must show when it opens, what the user does to it
// and which texts the logic must then receive. `open` turns the dialog's own fields structure into
// plain texts, which lets a single loop drive dialogs with different callbacks.
struct DialogCase {
    const char* caption;
    int width, height;  // dialog units
    Texts captions;
    std::vector<std::pair<int, std::string>> initial;  // edit id, text
    int focus;                                         // the edit that has the focus, its text selected
    std::vector<std::pair<int, const char*>> typed;
    std::vector<int> clicked;  // radios and check boxes clicked before OK
    Texts handed;
    std::function<int(KalvorethWindow&, const Record&)> open;
};

TEST(DialogsTest, OpenWithTheirFieldsAndHandTheTypedTextsToTheLogic) {
    const DialogCase cases[] = {
        {"ホイールイベント待機時間の設定", 183, 63,
         {"スタートアップ起動時", "sec", "休止状態復帰時", "sec", "通常起動時", "sec", "OK", "ｷｬﾝｾﾙ"},
         {{1026, "30 5"}, {1027, "10"}, {1028, "3"}},
         1026,
         {{1026, "999 9991"}, {1027, "0030"}, {1028, "1000"}},  // 7, 7 and 3 characters at most
         {},
         {"999 999", "0030", "100"},
         [](KalvorethWindow& w, const Record& record) {
             // The starting texts are the ones listed in `initial`. The callback's result is
             // passed back unchanged, so `record` decides whether the dialog may close.
             return w.DoWWaitDlg({"30 5", "10", "3"}, [&](const WaitFields& f) {
                 return record({f.startup, f.resume, f.normal});
             });
         }},
        {"//の追加（削除）", 162, 45,
         {"追加", "削除", "内側", "-", "OK", "ｷｬﾝｾﾙ"},
         {{1024, "1"}, {1025, "15000"}},
         1024,
         {{1024, "12"}, {1025, ""}},
         {1005, 1023},
         {"1", "1", "12", ""},
         [](KalvorethWindow& w, const Record& record) {
             // The number and the flag become texts so that this row compares like the others:
             // after the clicks on 1005 and 1023 they arrive as "1" and "1", followed by the typed
             // "12" and the emptied second edit.
             return w.DoCommentDlg([&](const CommentFields& f) {
                 return record({std::to_string(f.mode), f.inner ? "1" : "0", f.from, f.to});
             });
         }},
        {"指定時間をスライドさせる", 265, 67,
         {"開始値", ":", ":", "-", "終了値", ":", ":", "スライド幅", "sec", "OK", "ｷｬﾝｾﾙ"},
         {{1016, "0"}, {1017, "0"}, {1018, "0"}, {1019, "0"}, {1020, "0"}, {1021, "0"}, {1022, "0"}},
         1016,
         {{1016, "23"}, {1017, "1"}, {1018, "02"}, {1019, "x"}, {1020, "59"}, {1021, " 7"}, {1022, "-86399"}},
         {},
         {"23", "1", "02", "x", "59", " 7", "-86399"},
         [](KalvorethWindow& w, const Record& record) {
             // The seven texts go out as typed: "x", " 7" and "-86399" must arrive unchanged, so
             // the dialog may neither trim, convert nor reject them. Judging them is left to the
             // callback.
             return w.DoTimeSlideDlg([&](const SlideFields& f) {
                 return record({f.startHour, f.startMinute, f.startSecond, f.endHour, f.endMinute, f.endSecond,
                                f.width});
             });
         }},
    };
    KalvorethWindow window;
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.caption);
        std::vector<Texts> offered;
        // Refuses the first call and accepts the second, in step with OkRefusedThenAccepted.
        // `offered` is made anew for each case, otherwise the count would run on and the next
        // dialog would never be accepted.
        const Record record = [&](const Texts& t) {
            offered.push_back(t);
            return offered.size() == 2;
        };
        int answer = 0;
        // The first lambda stays inside `open` until the dialog ends, and the second works on the
        // dialog meanwhile, so `answer` has its final value only after AnswerModal returns. An
        // ASSERT in the second lambda leaves just that lambda, and the checks after the call still
        // run.
        const bool opened = test::AnswerModal([&] { answer = c.open(window, record); }, [&](QWidget* dlg) {
            EXPECT_EQ(dlg->windowTitle().toStdString(), c.caption);
            // The pixel size is worked out from the dialog's own font, so the expectation holds
            // whichever font the test machine uses.
            EXPECT_EQ(dlg->size(), DialogUnits::Of(dlg->font()).Size(c.width, c.height));
            EXPECT_EQ(CaptionsOf(dlg), c.captions);
            for (const auto& [id, text] : c.initial) EXPECT_EQ(TextOf(dlg, id), text) << id;
            auto* focus = ControlById<QLineEdit>(dlg, c.focus);
            ASSERT_NE(focus, nullptr);
            // Focus and selection are checked before anything is typed, because Type moves the
            // focus and replaces the selected text.
            EXPECT_EQ(dlg->focusWidget(), focus);
            EXPECT_EQ(focus->selectedText(), focus->text());

            // Typing respects the edits' length limits, which setText on a longer text would not
            // show as a user meets them: "999 9991" loses its eighth character and arrives as "999
            // 999", "1000" arrives as "100", and "0030" fits and keeps its zeros.
            for (const auto& [id, text] : c.typed) Type(dlg, id, text);
            for (int id : c.clicked) QTest::mouseClick(ControlById<QAbstractButton>(dlg, id), Qt::LeftButton);
            OkRefusedThenAccepted(dlg);
        });
        ASSERT_TRUE(opened);
        EXPECT_EQ(answer, IDOK);
        // Both calls must carry the same texts, which shows that a refusal leaves the edits as
        // they were. A missing or additional call fails here as well.
        EXPECT_EQ(offered, (std::vector<Texts>{c.handed, c.handed}));
    }
}

TEST(DialogsTest, CancelEscapeAndCloseEndWithoutAskingTheLogic) {
    enum Way { CancelButton, Escape, Close };
    KalvorethWindow window;
    for (Way way : {CancelButton, Escape, Close}) {
        int asked = 0;
        int answer = 0;
        // The callback would accept if it were asked, so a path that wrongly went through OK shows
        // up in `asked` as well as in the answer.
        test::AnswerModal([&] { answer = window.DoCommentDlg([&](const CommentFields&) { return ++asked > 0; }); },
                          [&](QWidget* dlg) {
                              if (way == CancelButton)
                                  QTest::mouseClick(ControlById<QPushButton>(dlg, IDCANCEL), Qt::LeftButton);
                              else if (way == Escape) QTest::keyClick(dlg, Qt::Key_Escape);
                              else dlg->close();
                          });
        EXPECT_EQ(answer, IDCANCEL) << way;
        EXPECT_EQ(asked, 0) << way;
    }
}

TEST(DialogsTest, TimeSettingsShowBothPagesAndHandTheirTexts) {
    KalvorethWindow window;
    std::vector<Texts> offered;
    int answer = 0;
    const bool opened = test::AnswerModal(
        [&] {
            // The four texts are hour and minute of the first page, then hour and minute of the
            // second. The callback refuses once and then accepts, as OkRefusedThenAccepted needs.
            answer = window.DoTimeSettingsDlg({"12", "0", "5", "30"}, [&](const TimeSettingsFields& f) {
                offered.push_back({f.switchHour, f.switchMinute, f.nonStartHour, f.nonStartMinute});
                return offered.size() == 2;
            });
        },
        [&](QWidget* dlg) {
            EXPECT_EQ(dlg->windowTitle().toStdString(), "各種時間の設定");
            EXPECT_EQ(dlg->size(), DialogUnits::Of(dlg->font()).Size(178, 61));
            auto* tabs = ControlById<QTabWidget>(dlg, TimeSettingsDlg::IDC_TABS);
            ASSERT_NE(tabs, nullptr);
            ASSERT_EQ(tabs->count(), 2);
            EXPECT_EQ(tabs->tabText(0).toStdString(), "切替時刻");
            EXPECT_EQ(tabs->tabText(1).toStdString(), "非起動時刻");
            EXPECT_EQ(tabs->currentIndex(), 0);
            // Both pages use the ids 1006 and 1007 for hour and minute, so edits are looked up
            // from the page and not from the dialog, where an id would be ambiguous.
            const Texts pageTexts[] = {{"12", "0"}, {"5", "30"}};
            const char* typed[][2] = {{"7", "05"}, {"24", ""}};
            for (int i = 0; i < 2; ++i) {
                QWidget* page = tabs->widget(i);
                EXPECT_EQ(CaptionsOf(page), (Texts{"時", "分"}));
                EXPECT_EQ(page->palette().color(QPalette::Window), QColor(250, 250, 250));
                EXPECT_EQ((Texts{TextOf(page, 1006), TextOf(page, 1007)}), pageTexts[i]);
                // The click lands on the tab itself, at the centre of its rectangle in the tab
                // bar. The starting texts were read before it, so the second page must be filled
                // while still hidden; typing waits until the page is in front, as it would for a
                // user.
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                EXPECT_TRUE(page->isVisible());
                EXPECT_FALSE(tabs->widget(1 - i)->isVisible());
                Type(page, 1006, typed[i][0]);
                Type(page, 1007, typed[i][1]);
            }
            // The second page is in front by now, so OK must also collect "7" and "05" from the
            // hidden first page.
            OkRefusedThenAccepted(dlg);
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(answer, IDOK);
    const Texts handed{"7", "05", "24", ""};
    EXPECT_EQ(offered, (std::vector<Texts>{handed, handed}));
}

// The minute arrows carry into the hour; the hour arrows leave the minute alone.
TEST(DialogsTest, TimePageSpinsWrapAndTheMinuteCarriesIntoTheHour) {
    // "5:75" stepped down gives 58 because 75 is first brought down to the upper limit 59. An hour
    // that isn't a number stays as it is even when the minute wraps, as "x:59" becoming "x:0"
    // shows. Without a wrap the hour isn't rewritten, so "07" keeps its leading zero.
    const struct {
        int page;
        int spin;  // 1008 hour, 1009 minute
        int delta;
        const char *hour, *minute;
        const char *hourAfter, *minuteAfter;
    } cases[] = {
        {0, 1009, +1, "23", "59", "0", "0"},  {1, 1009, -1, "0", "0", "23", "59"}, {0, 1009, +1, "7", "59", "8", "0"},
        {1, 1009, -1, "07", "30", "07", "29"}, {0, 1008, +1, "23", "59", "0", "59"}, {1, 1008, -1, "0", "0", "23", "0"},
        {0, 1009, +1, "x", "59", "x", "0"},    {0, 1009, -1, "5", "75", "5", "58"},
    };
    for (const auto& c : cases) {
        // The dialog is built but never run, as the arrows work without it being shown. A new one
        // for each case gives the untouched page known texts to be checked against.
        TimeSettingsDlg dlg({"1", "2", "3", "4"}, nullptr);
        QWidget* page = dlg.Page(c.page);
        ControlById<QLineEdit>(page, 1006)->setText(c.hour);
        ControlById<QLineEdit>(page, 1007)->setText(c.minute);
        auto* spin = ControlById<SpinButtons>(page, c.spin);
        ASSERT_NE(spin, nullptr);
        // The arrows carry no id, so the right one is found by the direction it points: up for +1,
        // down for -1.
        for (QToolButton* arrow : spin->findChildren<QToolButton*>())
            if (arrow->arrowType() == (c.delta > 0 ? Qt::UpArrow : Qt::DownArrow))
                QTest::mouseClick(arrow, Qt::LeftButton);
        EXPECT_EQ((Texts{TextOf(page, 1006), TextOf(page, 1007)}), (Texts{c.hourAfter, c.minuteAfter}))
            << c.hour << ":" << c.minute << " spin " << c.spin << " " << c.delta;
        // The other page is untouched.
        const int other = 1 - c.page;
        // The constructor's texts put hour "1" on the first page and "3" on the second. As the ids
        // are the same on both pages, a carry written to the wrong page would show here.
        EXPECT_EQ(TextOf(dlg.Page(other), 1006), other == 0 ? "1" : "3");
    }
}

TEST(DialogsTest, OpenFileDialogReturnsAnExistingTextFileOrNothing) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() /
                         ("kal-open-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the dialog, which accepts existing files only, looks for it.
    std::ofstream(dir / "list.txt") << "x\n";
    KalvorethWindow window;
    for (bool choose : {true, false}) {
        // Neither expected result is "unset", so the empty string after Escape must really come
        // from the call.
        std::string chosen = "unset";
        const bool opened = test::AnswerModal([&] { chosen = window.OpenFileDialog("*.txt"); }, [&](QWidget* w) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->nameFilters(), QStringList{QStringLiteral(".txt files(*.txt)")});
            EXPECT_EQ(dlg->fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_TRUE(dlg->testOption(QFileDialog::DontUseNativeDialog));
            if (!choose) {
                QTest::keyClick(dlg, Qt::Key_Escape);
                return;
            }
            // The directory is set first so that the bare name typed below is resolved inside it.
            dlg->setDirectory(QString::fromStdString(dir.string()));
            // "fileNameEdit" is the object name in Qt's own file dialog; a native dialog would
            // have no such child, which is why DontUseNativeDialog is checked above.
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, QStringLiteral("list.txt"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        ASSERT_TRUE(opened);
        EXPECT_EQ(chosen, choose ? (dir / "list.txt").string() : "") << choose;
    }
    // The error_code overload keeps a failed clean-up from throwing and failing the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace kal::gui
