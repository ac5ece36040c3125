// Looking after link_path.txt: opening it in the user's editor (or, with
// Ctrl, one of the two list tools), replacing it, adding dropped files, and
// the LINK / LAUNCH mode.
#include <filesystem>

#include "FileBytes.h"
#include "KalvorethDlg.h"
#include "LinkFormat.h"
#include "ListTools.h"

namespace kal {

namespace {
constexpr const char* kOverwrite = "link_path.txtを上書きしますか？";
constexpr const char* kChosenUnreadable = "指定したファイルが開けません";
constexpr const char* kNotReplacedNotText =
    "link_path.txtを入れ替えられません\n指定したファイルはテキストファイルではありません";
constexpr const char* kNotReplacedTooLong = "link_path.txtを入れ替えられません\nパスの書き込み上限を超えました";
}  // namespace

std::string CKalvorethDlg::LinkFileFullPath() const {
    std::string path = DataPath(linkfmt::kFileName);
    // The path is UTF-8: it goes through char8_t, as a path made from a plain
    // string is read in the system's ANSI code page on some systems.
    try {
        std::error_code ec;
        const auto full = std::filesystem::absolute(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
        if (ec) return path;
        const std::u8string text = full.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception&) {
        return path;
    }
}

void CKalvorethDlg::OpenLinkFile(bool bAllowTools) {
    if (!m_bLinkButtonIdle) return;
    if (bAllowTools && m_view.IsCtrlDown()) {
        if (m_view.IsShiftDown()) m_view.DoCommentDlg([this](const CommentFields& f) { return OnCommentOk(f); });
        else m_view.DoTimeSlideDlg([this](const SlideFields& f) { return OnTimeSlideOk(f); });
        return;
    }
    if (m_platform.ShellOpen(LinkFileFullPath(), SW_SHOW)) m_bLinkFileOpened = 1;
    else m_view.MessageBox(linkfmt::kOpenFailed, MB_OK | MB_SETFOREGROUND);
}

void CKalvorethDlg::ReplaceLinkFile() {
    if (!m_szCloseTarget.empty()) CloseProgramsNamed(m_szCloseTarget);
    const std::string chosen = m_view.OpenFileDialog("*.txt");
    if (chosen.empty()) return;
    if (m_bLinkFileOpened) {
        if (m_view.MessageBox(kOverwrite, MB_OKCANCEL) != IDOK) return;
        m_bLinkFileOpened = 0;
    }
    std::string bytes;
    if (!ReadFileBytes(chosen, bytes)) {
        m_view.MessageBox(kChosenUnreadable, MB_OK | MB_SETFOREGROUND);
        return;
    }
    // A file that is no list (a program, a picture, settings.txt) or that the
    // run would refuse never takes the list's place.
    switch (linkfmt::CheckListFile(bytes)) {
    case linkfmt::ListFit::Fits:
        break;
    case linkfmt::ListFit::NotText:
        m_view.MessageBox(kNotReplacedNotText, MB_OK | MB_SETFOREGROUND);
        return;
    case linkfmt::ListFit::TooManyLines:
        m_view.MessageBox(kNotReplacedTooLong, MB_OK | MB_SETFOREGROUND);
        return;
    }
    if (!ReplaceFileBytes(DataPath(linkfmt::kFileName), bytes)) {
        m_view.MessageBox(linkfmt::kOpenFailed, MB_OK | MB_SETFOREGROUND);
        return;
    }
    m_bResumed = 1;
    m_bStartupPending = 1;
}

void CKalvorethDlg::OnDropFiles(const std::vector<std::string>& paths) {
    const std::string path = DataPath(linkfmt::kFileName);
    std::string data;
    // The list is never created by a drop; it is read to find its end, and the
    // new lines are appended in place: what is there already is never rewritten.
    if (!ReadFileBytes(path, data)) {
        m_view.MessageBox(linkfmt::kOpenFailed, MB_OK | MB_SETFOREGROUND);
        return;
    }
    std::vector<std::string> entries;
    entries.reserve(paths.size());
    for (const std::string& p : paths) entries.push_back(m_platform.ListEntryForPath(p));
    if (!AppendFileBytes(path, linkfmt::DropLines(data, entries, m_view.IsCtrlDown()))) {
        m_view.MessageBox(linkfmt::kOpenFailed, MB_OK | MB_SETFOREGROUND);
        return;
    }
    OpenLinkFile(false);
}

void CKalvorethDlg::OnSetLaunchMode() {
    m_bLinkMode = 0;
    UpdateLinkCaption();
    SettingsWrite({{SettingsFile::kLinkMode, m_bLinkMode}});
}

void CKalvorethDlg::OnSetLinkMode() {
    m_bLinkMode = 1;
    SettingsWrite({{SettingsFile::kLinkMode, m_bLinkMode}});
    UpdateLinkCaption();
}

// ---- the two list tools ----

bool CKalvorethDlg::RewriteAndShowList(const std::function<std::string(std::string_view)>& transform) {
    const std::string path = DataPath(linkfmt::kFileName);
    std::string data;
    if (!ReadFileBytes(path, data) || !ReplaceFileBytes(path, transform(data)) ||
        !m_platform.ShellOpen(LinkFileFullPath(), SW_SHOW)) {
        m_view.MessageBox(linkfmt::kOpenFailed, MB_OK | MB_SETFOREGROUND);
        return false;
    }
    return true;
}

bool CKalvorethDlg::OnCommentOk(const CommentFields& f) {
    listtools::CommentRange range;
    if (!listtools::ValidateRange(f.from, f.to, range)) {
        m_view.MessageBox(listtools::kInvalidValue, MB_OK | MB_SETFOREGROUND);
        return false;
    }
    return RewriteAndShowList(
        [&](std::string_view data) { return listtools::ToggleComments(data, range, f.mode, f.inner); });
}

bool CKalvorethDlg::OnTimeSlideOk(const SlideFields& f) {
    listtools::Slide slide;
    if (!listtools::ValidateSlide(f.startHour, f.startMinute, f.startSecond, f.endHour, f.endMinute, f.endSecond,
                                  f.width, slide)) {
        m_view.MessageBox(listtools::kInvalidValue, MB_OK | MB_SETFOREGROUND);
        return false;
    }
    return RewriteAndShowList([&](std::string_view data) { return listtools::SlideTimes(data, slide); });
}

}  // namespace kal
