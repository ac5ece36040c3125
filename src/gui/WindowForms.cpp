// The small editing dialogs and the open-file dialog, as the View port offers them.
#include <QFile>
#include <QFileDialog>

#include "KalvorethWindow.h"
#include "dialogs/FormDialog.h"

namespace kal::gui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Leaves the radio group and the check box at their empty defaults, so a form has neither unless
// the caller adds them afterwards.
FormTemplate Form(const QString& caption, std::vector<FormPage> pages) {
    FormTemplate t;
    t.caption = caption;
    t.pages = std::move(pages);
    return t;
}
}  // namespace

// One untitled page, hence no tabs. Only IDOK or IDCANCEL is returned; the entered texts reach the
// caller through onOk.
int KalvorethWindow::DoWWaitDlg(const WaitFields& initial, const AcceptFn<WaitFields>& onOk) {
    FormTemplate t = Form(QStringLiteral("ホイールイベント待機時間の設定"),
                         {{QString(),
                           {{QStringLiteral("起動時"), Q(initial.startup)},
                            {QStringLiteral("復帰時"), Q(initial.resume)},
                            {QStringLiteral("通常時"), Q(initial.normal)}}}});
    // The indexes follow the order of the fields above, so moving a row means changing them too.
    // An empty onOk accepts whatever was typed. Capturing by reference is enough because dlg ends
    // with this call.
    FormDialog dlg(t, [&](const FormDialog::Values& v) { return !onOk || onOk({v.texts[0], v.texts[1], v.texts[2]}); },
                   ModalParent());
    return dlg.Run();
}

// Texts are numbered across both tabs: 0 and 1 are the switch hour and minute of the first page, 2
// and 3 the non-start hour and minute of the second.
int KalvorethWindow::DoTimeSettingsDlg(const TimeSettingsFields& initial, const AcceptFn<TimeSettingsFields>& onOk) {
    FormTemplate t = Form(QStringLiteral("各種時間の設定"),
                         {{QStringLiteral("切替時刻"),
                           {{QStringLiteral("時"), Q(initial.switchHour)}, {QStringLiteral("分"), Q(initial.switchMinute)}}},
                          {QStringLiteral("非起動時刻"),
                           {{QStringLiteral("時"), Q(initial.nonStartHour)},
                            {QStringLiteral("分"), Q(initial.nonStartMinute)}}}});
    FormDialog dlg(
        t, [&](const FormDialog::Values& v) { return !onOk || onOk({v.texts[0], v.texts[1], v.texts[2], v.texts[3]}); },
        ModalParent());
    return dlg.Run();
}

// Takes no initial values: each opening starts from a default CommentFields.
int KalvorethWindow::DoCommentDlg(const AcceptFn<CommentFields>& onOk) {
    const CommentFields initial;
    FormTemplate t = Form(QStringLiteral("//の追加（削除）"),
                   {{QString(), {{QStringLiteral("開始行"), Q(initial.from)}, {QStringLiteral("終了行"), Q(initial.to)}}}});
    // The position of a label here is the value handed on as the mode: 0 adds the slashes, 1
    // removes them.
    t.radios = {QStringLiteral("//を追加する"), QStringLiteral("//を削除する")};
    t.radioIndex = initial.mode;
    t.checkLabel = QStringLiteral("内側");
    t.checked = initial.inner;
    FormDialog dlg(
        t,
        [&](const FormDialog::Values& v) {
            return !onOk || onOk({v.radioIndex, v.checked, v.texts[0], v.texts[1]});
        },
        ModalParent());
    return dlg.Run();
}

int KalvorethWindow::DoTimeSlideDlg(const AcceptFn<SlideFields>& onOk) {
    const SlideFields i;
    FormTemplate t = Form(QStringLiteral("指定時間をスライドさせる"),
                         {{QString(),
                           {{QStringLiteral("開始 時"), Q(i.startHour)},
                            {QStringLiteral("開始 分"), Q(i.startMinute)},
                            {QStringLiteral("開始 秒"), Q(i.startSecond)},
                            {QStringLiteral("終了 時"), Q(i.endHour)},
                            {QStringLiteral("終了 分"), Q(i.endMinute)},
                            {QStringLiteral("終了 秒"), Q(i.endSecond)},
                            {QStringLiteral("スライド幅（秒）"), Q(i.width)}}}});
    FormDialog dlg(
        t,
        [&](const FormDialog::Values& v) {
            // Positional: three start parts, three end parts, then the slide width in seconds at
            // index 6.
            return !onOk || onOk({v.texts[0], v.texts[1], v.texts[2], v.texts[3], v.texts[4], v.texts[5], v.texts[6]});
        },
        ModalParent());
    return dlg.Run();
}

std::string KalvorethWindow::OpenFileDialog(const std::string& filter) {
    // Qt reads the patterns from the parentheses: "*.txt" becomes "*.txt (*.txt)", and an empty
    // filter becomes "* (*)", which matches any name.
    const QString pattern = filter.empty() ? QStringLiteral("*") : Q(filter);
    const QString path = QFileDialog::getOpenFileName(ModalParent(), QString(), QString(),
                                                      pattern + QStringLiteral(" (") + pattern + QStringLiteral(")"));
    // A cancelled dialog gives an empty string. Otherwise encodeName yields the bytes used for
    // local file names, whereas QString::toStdString would always yield UTF-8.
    return path.isEmpty() ? std::string() : QFile::encodeName(path).toStdString();
}

}  // namespace kal::gui
