// The "ｽﾀｰﾄｱｯﾌﾟ" check box: registering the program to start with the PC by
// copying the user's desktop shortcut into the startup folder, or removing
// that copy; with Ctrl, the wheel-wait settings.
#include "KalvorethDlg.h"
#include "ListTools.h"
#include "WaitFields.h"

namespace kal {

namespace {
constexpr const char* kRegisteredElsewhere = "既に作成されている同名のショートカットファイルが存在しています";
constexpr const char* kStartupMissing = "スタートアップファイルが見つかりません";
constexpr const char* kDeleteFailed = "スタートアップファイルの削除に失敗しました";
constexpr const char* kDesktopElsewhere = "異なるディレクトリから作成された同名のショートカットファイルが既に存在しています";
constexpr const char* kAlreadyThere = "スタートアップファイルは既に存在しています";
constexpr const char* kStartupElsewhere = "異なるディレクトリから作成された同名のスタートアップファイルが存在します";
constexpr const char* kCopyFailed = "スタートアップファイルのコピーに失敗しました";

// Two paths of one program file: the same text, or the same file reached
// through a linked folder.
bool SameProgram(Platform& platform, const std::string& a, const std::string& b) {
    return a == b || (!a.empty() && !b.empty() && platform.CanonicalPath(a) == platform.CanonicalPath(b));
}
}  // namespace

// Empty when the file cannot be read as a shortcut, so an unreadable link never equals the path of
// this program.
std::string CKalvorethDlg::ResolveShortcut(const std::string& shortcutPath) {
    return m_platform.ResolveShortcutTarget(shortcutPath);
}

void CKalvorethDlg::OnCheckStartup() {
    using S = SettingsFile;
    if (m_view.IsCtrlDown()) {
        UpdateData(false);
        WheelWaits w = WheelWaits::FromSettings(m_nWaitStartupSetting, m_nWaitResumeSetting, m_nWaitNormalSetting);
        const int result = m_view.DoWWaitDlg(FormatWaitFields(w), [&](const WaitFields& f) {
            WheelWaits parsed;
            if (ParseWaitFields(f, parsed)) {
                w = parsed;
                return true;
            }
            m_view.MessageBox(listtools::kInvalidValue, MB_OK | MB_SETFOREGROUND);
            return false;
        });
        if (result == IDOK) {
            m_nWaitStartupSec = w.startupSec;
            m_nWaitStartupSleep = w.startupSleep;
            m_nWaitResumeSec = w.resumeSec;
            m_nWaitResumeSleep = w.resumeSleep;
            m_nWaitNormalSec = w.normalSec;
            m_nWaitStartupSetting = w.startupSec * 1000 + w.startupSleep;
            m_nWaitResumeSetting = w.resumeSec * 1000 + w.resumeSleep;
            m_nWaitNormalSetting = w.normalSec;
        }
        SettingsWrite({{S::kWaitStartupSetting, m_nWaitStartupSetting},
                       {S::kWaitResumeSetting, m_nWaitResumeSetting},
                       {S::kWaitNormalSetting, m_nWaitNormalSetting}});
        return;
    }

    const std::string exe = m_platform.ModulePath();
    const std::string name = BaseName() + m_platform.ShortcutSuffix();
    const std::string desktopLink = m_platform.DesktopFolder() + m_platform.PathSeparator() + name;
    const std::string startupLink = m_platform.StartupFolder() + m_platform.PathSeparator() + name;
    const std::string target = ResolveShortcut(desktopLink);
    const auto say = [this](const char* t) { m_view.MessageBox(t, MB_OK | MB_SETFOREGROUND); };
    const auto clear = [this] {
        m_bStartupRegistered = 0;
        UpdateData(false);
    };

    if (!m_platform.FileExists(desktopLink)) {
        say(text::kNoShortcut);
        clear();
    } else if (m_bStartupRegistered) {
        if (!SameProgram(m_platform, target, exe)) {
            say(kRegisteredElsewhere);
        } else {
            switch (m_platform.DeleteFile(startupLink)) {
            case Platform::DeleteResult::Ok: break;
            case Platform::DeleteResult::NotFound: say(kStartupMissing); break;
            case Platform::DeleteResult::Failed: say(kDeleteFailed); break;
            }
        }
    } else if (!SameProgram(m_platform, target, exe)) {
        say(kDesktopElsewhere);
        clear();
    } else {
        switch (m_platform.CopyFileNoOverwrite(desktopLink, startupLink)) {
        case Platform::CopyResult::Ok: break;
        case Platform::CopyResult::TargetExists:
            if (SameProgram(m_platform, ResolveShortcut(startupLink), target)) {
                m_view.MessageBox(kAlreadyThere, MB_OK);
            } else {
                say(kStartupElsewhere);
                clear();
            }
            break;
        case Platform::CopyResult::Failed:
            say(kCopyFailed);
            clear();
            break;
        }
    }
    UpdateData(true);
    SettingsWrite({{S::kStartupRegistered, m_bStartupRegistered}});
}

}  // namespace kal
