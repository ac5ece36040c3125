// The window's parts on their own: spin arrows, the re-entrant tick, the timed
// prompts and the message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "KalvorethWindow.h"
#include "PopupProbe.h"
#include "SpinButtons.h"
#include "TickTimer.h"
#include "dialogs/PromptDialog.h"

namespace kal::gui {
namespace {

TEST(SpinButtonsTest, StepsWrapAndSetTheEdit) {
    // Text that isn't a number counts as 0: "x" stepped up gives 1, and an empty edit stepped down
    // wraps to 59. A number above the range is limited before the step, so "75" goes to 59 and
    // then to 58 instead of wrapping.
    const struct {
        const char* before;
        int lo, hi, delta;
        const char* after;
    } cases[] = {
        {"5", 0, 23, +1, "6"},  {"23", 0, 23, +1, "0"}, {"0", 0, 23, -1, "23"},
        {"59", 0, 59, +1, "0"}, {"x", 0, 59, +1, "1"},  {"", 0, 59, -1, "59"},
        {"75", 0, 59, -1, "58"},
    };
    QWidget parent;
    auto* edit = new QLineEdit(&parent);
    // `spin` is on the stack although it has a parent. It is declared after `parent`, so it is
    // destroyed first and leaves the parent's child list; in the other order the parent would try
    // to delete it.
    SpinButtons spin(edit, &parent);
    for (const auto& c : cases) {
        spin.SetRange(c.lo, c.hi);
        edit->setText(c.before);
        spin.Step(c.delta);
        EXPECT_EQ(edit->text().toStdString(), c.after) << c.before << " " << c.delta;
    }
    // The arrow keys in the edit step too.
    edit->setText("10");
    // The last row's range of 0 to 59 still applies. The keys go to the edit, not to the arrows,
    // and move it from 10 to 11 and then down twice to 9.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "11");
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "9");
}

TEST(SpinButtonsTest, HookSeesTheStepFirstAndItsChangeIsKept) {
    QWidget parent;
    auto* edit = new QLineEdit(&parent);
    SpinButtons spin(edit, &parent);
    spin.SetRange(0, 59);
    std::vector<std::pair<int, int>> seen;
    // The hook gets the position before the step, here 0 for "abc", and writes 30. The result must
    // be 29, so the edit has to be read again after the hook; stepping from the old position would
    // wrap to 59.
    spin.SetBeforeStep([&](int pos, int delta) {
        seen.emplace_back(pos, delta);
        edit->setText("30");
    });
    edit->setText("abc");
    spin.Step(-1);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, -1}}));
    EXPECT_EQ(edit->text(), "29");
}

TEST(TickTimerTest, TicksGoOnInsideADialogOpenedByATick) {
    int ticks = 0;
    int nested = 0;
    bool inDialog = false;
    // The callback has to stop the timer it is passed to, so it goes through this pointer, which
    // is set before Start lets the first tick run.
    TickTimer* timer = nullptr;
    TickTimer tick(
        [&] {
            // The first tick opens the dialog and stays in exec(). Three more ticks arrive from
            // the dialog's own event loop, and the third closes it. exec() then returns, and the
            // first tick stops the timer, which ends the waiting loop below. A timer that blocked
            // re-entry would leave `nested` at 0.
            ++ticks;
            if (inDialog) {
                if (++nested == 3) QApplication::activeModalWidget()->close();
                return;
            }
            if (ticks == 1) {
                QDialog dialog;
                // With `dialog` as its context, this shot is dropped if the dialog is gone before
                // the time is up.
                QTimer::singleShot(5000, &dialog, &QDialog::reject);  // a failure, not a hang
                // Set before exec(), which doesn't return until the dialog closes; otherwise the
                // inner ticks would not be counted.
                inDialog = true;
                dialog.exec();
                inDialog = false;
                timer->Stop();
            }
        });
    timer = &tick;
    tick.Start(1);
    while (tick.IsActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(nested, 3);
    // A stopped timer delivers nothing more.
    const int before = ticks;
    QTest::qWait(10);
    EXPECT_EQ(ticks, before);
}

// Answers a prompt by a key or by letting its timer run out (shortened to 0).
TEST(PromptDialogTest, AnswersByKeyAndByTimeout) {
    enum Way { Enter, Escape, Timeout };
    // Running out of time is not the same as Escape: the continue prompt answers IDNO and the quit
    // prompt IDOK, while Escape gives IDCANCEL in both.
    const struct {
        PromptTemplate (*prompt)();
        Way way;
        int answer;
    } cases[] = {
        {ContinuePrompt, Enter, IDYES},   {ContinuePrompt, Escape, IDCANCEL}, {ContinuePrompt, Timeout, IDNO},
        {QuitPrompt, Enter, IDOK},        {QuitPrompt, Escape, IDCANCEL},     {QuitPrompt, Timeout, IDOK},
    };
    for (const auto& c : cases) {
        PromptTemplate t = c.prompt();
        if (c.way == Timeout) t.timeoutMs = 0;
        PromptDialog dlg(t, QStringLiteral("Kalvoreth"));
        int answer = 0;
        // Run comes back by itself when the time is up, so nobody has to answer the dialog. The
        // key cases keep the template's own timeout and are answered by AnswerModal.
        if (c.way == Timeout) {
            answer = dlg.Run();
        } else {
            test::AnswerModal([&] { answer = dlg.Run(); },
                              [&](QWidget* w) { QTest::keyClick(w, c.way == Enter ? Qt::Key_Return : Qt::Key_Escape); });
        }
        EXPECT_EQ(answer, c.answer) << t.text << " way " << c.way;
        EXPECT_EQ(dlg.windowTitle(), "Kalvoreth");
    }
}

TEST(MessageBoxTest, ButtonsAndAnswersFollowTheFlags) {
    const struct {
        unsigned flags;
        std::vector<const char*> buttons;
        int press;  // index of the button pressed; -1 for Escape
        int answer;
    } cases[] = {
        {MB_OK | MB_SETFOREGROUND, {"OK"}, 0, IDOK},
        {MB_OKCANCEL, {"OK", "キャンセル"}, 0, IDOK},
        {MB_OKCANCEL, {"OK", "キャンセル"}, -1, IDCANCEL},
        {MB_YESNO, {"はい(&Y)", "いいえ(&N)"}, 0, IDYES},
        {MB_YESNO, {"はい(&Y)", "いいえ(&N)"}, 1, IDNO},
        {MB_YESNO, {"はい(&Y)", "いいえ(&N)"}, -1, IDNO},
    };
    KalvorethWindow window;
    window.SetCaption("Kalvoreth");
    for (const auto& c : cases) {
        int answer = 0;
        std::vector<std::string> labels, texts;
        std::string title;
        // Title, text and captions are copied out while the box is open and compared afterwards,
        // when the box need no longer exist.
        const bool opened = test::AnswerModal([&] { answer = window.MessageBox("終了しますか？", c.flags); },
                                              [&](QWidget* w) {
                                                  auto* box = qobject_cast<QMessageBox*>(w);
                                                  ASSERT_NE(box, nullptr);
                                                  title = box->windowTitle().toStdString();
                                                  texts.push_back(box->text().toStdString());
                                                  // `press` is an index into this list, so the order
                                                  // of the captions in the table matters both for the
                                                  // comparison and for which button is clicked. Escape
                                                  // in a Yes/No box, which has no cancel button, must
                                                  // answer IDNO.
                                                  const auto buttons = box->buttons();
                                                  for (QAbstractButton* b : buttons) labels.push_back(b->text().toStdString());
                                                  if (c.press < 0) QTest::keyClick(box, Qt::Key_Escape);
                                                  else buttons[c.press]->click();
                                              });
        ASSERT_TRUE(opened);
        EXPECT_EQ(title, "Kalvoreth");
        EXPECT_EQ(texts, std::vector<std::string>{"終了しますか？"});
        EXPECT_EQ(labels, std::vector<std::string>(c.buttons.begin(), c.buttons.end())) << c.flags;
        EXPECT_EQ(answer, c.answer) << c.flags << " press " << c.press;
    }
}

}  // namespace
}  // namespace kal::gui
