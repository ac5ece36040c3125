// The modal dialogs and the open-file dialog, as the View port offers them.
// Each runs a nested message loop in which the main window's timer keeps ticking.
#include "MainWindow.h"
#include "Text.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/CommentDlg.h"
#include "dialogs/PromptDlg.h"
#include "dialogs/TimeSettingsDlg.h"
#include "dialogs/TimeSlideDlg.h"
#include "dialogs/WheelWaitDlg.h"

namespace kal::win32 {

namespace {
// The common dialogs' library (and the printing support it brings in) is loaded
// the first time the open-file dialog is used, not with every start.
bool ShowOpenFileDialog(OPENFILENAMEW& ofn) {
    using GetOpenFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEW);
    static const auto getOpenFileName = [] {
        HMODULE library = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return library ? reinterpret_cast<GetOpenFileNameFn>(
                             reinterpret_cast<void*>(GetProcAddress(library, "GetOpenFileNameW")))
                       : nullptr;
    }();
    return getOpenFileName && getOpenFileName(&ofn);
}
}  // namespace

int MainWindow::DoContinueDlg(const std::string& caption) {
    PromptDlg dlg = PromptDlg::Continue(caption);
    return dlg.Run(ModalOwner());
}

int MainWindow::DoQuitDlg(const std::string& caption) {
    PromptDlg dlg = PromptDlg::Quit(caption);
    return dlg.Run(ModalOwner());
}

void MainWindow::DoAboutDlg() {
    AboutDlg dlg;
    dlg.Run(ModalOwner());
}

int MainWindow::DoWWaitDlg(const WaitFields& initial, const AcceptFn<WaitFields>& onOk) {
    WheelWaitDlg dlg(initial, onOk);
    return dlg.Run(ModalOwner());
}

int MainWindow::DoTimeSettingsDlg(const TimeSettingsFields& initial, const AcceptFn<TimeSettingsFields>& onOk) {
    TimeSettingsDlg dlg(initial, onOk);
    return dlg.Run(ModalOwner());
}

int MainWindow::DoCommentDlg(const AcceptFn<CommentFields>& onOk) {
    CommentDlg dlg(onOk);
    return dlg.Run(ModalOwner());
}

int MainWindow::DoTimeSlideDlg(const AcceptFn<SlideFields>& onOk) {
    TimeSlideDlg dlg(onOk);
    return dlg.Run(ModalOwner());
}

std::string MainWindow::OpenFileDialog(const std::string& filter) {
    // "*.txt" is offered as ".txt files(*.txt)".
    const std::wstring pattern = filter.empty() ? std::wstring(L"*") : Wide(filter);
    const std::wstring kind = pattern.size() > 1 && pattern[0] == L'*' ? pattern.substr(1) : pattern;
    std::wstring filters = kind + L" files(" + pattern + L")";
    filters.push_back(L'\0');
    filters += pattern;
    filters.push_back(L'\0');
    filters.push_back(L'\0');

    std::wstring file(32768, L'\0');  // long paths too
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ModalOwner();
    ofn.lpstrFilter = filters.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    // The program's folder stays the current directory whatever is browsed.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!ShowOpenFileDialog(ofn)) return {};
    file.resize(wcslen(file.c_str()));
    return Utf8(file);
}

}  // namespace kal::win32
