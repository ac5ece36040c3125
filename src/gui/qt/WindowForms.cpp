// The small editing dialogs and the open-file dialog, as the View port offers them.
#include <QFile>
#include <QFileDialog>

#include "KalvorethWindow.h"
#include "dialogs/CommentDlg.h"
#include "dialogs/TimeSettingsDlg.h"
#include "dialogs/TimeSlideDlg.h"
#include "dialogs/WheelWaitDlg.h"

namespace kal::gui {

int KalvorethWindow::DoWWaitDlg(const WaitFields& initial, const AcceptFn<WaitFields>& onOk) {
    WheelWaitDlg dlg(initial, onOk, ModalParent());
    return dlg.Run();
}

int KalvorethWindow::DoTimeSettingsDlg(const TimeSettingsFields& initial, const AcceptFn<TimeSettingsFields>& onOk) {
    TimeSettingsDlg dlg(initial, onOk, ModalParent());
    return dlg.Run();
}

int KalvorethWindow::DoCommentDlg(const AcceptFn<CommentFields>& onOk) {
    CommentDlg dlg(onOk, ModalParent());
    return dlg.Run();
}

int KalvorethWindow::DoTimeSlideDlg(const AcceptFn<SlideFields>& onOk) {
    TimeSlideDlg dlg(onOk, ModalParent());
    return dlg.Run();
}

std::string KalvorethWindow::OpenFileDialog(const std::string& filter) {
    // "*.txt" is offered as ".txt files(*.txt)".
    const QString pattern = filter.empty() ? QStringLiteral("*") : QString::fromStdString(filter);
    const QString kind = pattern.startsWith(QLatin1Char('*')) ? pattern.mid(1) : pattern;
    QFileDialog dlg(ModalParent(), QStringLiteral("ファイルを開く"));
    // Qt's own dialog: a native one may need a desktop portal over D-Bus, which a
    // tray program started with the session cannot count on.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFont(font());
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(kind + QStringLiteral(" files(") + pattern + QStringLiteral(")"));
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("ファイルの場所:"));
    dlg.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
    dlg.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    dlg.setLabelText(QFileDialog::Accept, QStringLiteral("開く"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    if (dlg.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dlg.selectedFiles();
    return chosen.isEmpty() ? std::string() : QFile::encodeName(chosen.front()).toStdString();
}

}  // namespace kal::gui
