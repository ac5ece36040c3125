// The timed list as the window holds it, and the line tests the tick, the
// timed launches and the start-up sequence share.
#include "FileBytes.h"
#include "KalvorethDlg.h"
#include "LinkFormat.h"

namespace kal {

void CKalvorethDlg::LoadTimedList() {
    const std::string path = DataPath(linkfmt::kFileName);
    // Watched from before the first read on, so that no change goes unseen.
    if (!m_bListWatchAsked) {
        m_bListWatchAsked = true;
        m_bListWatched = m_view.WatchFolderOf(path);
    }
    if (m_nTimedLaunchState == 2 || !m_pTimedTables) return;
    m_bListChanged = false;
    m_bListSteady = false;
    m_nListChangesShow = -1;
    std::string data;
    if (!ReadFileBytes(path, data)) {
        // A list that is not there yet shows when it comes; one that cannot be read
        // is tried again each minute.
        m_bListSteady = m_bListWatched && !m_platform.FileExists(path);
        return;
    }
    m_listEncoding = linkfmt::DecideListEncoding(data);
    m_timeNow = m_platform.Now();
    m_bWmaxPosGiven = 0;

    TimedLoad load;
    load.waits = {m_nWaitStartupSec, m_nWaitStartupSleep, m_nWaitResumeSec, m_nWaitResumeSleep, m_nWaitNormalSec};
    load.closeTarget = m_szCloseTarget;
    LoadTimed(data, Local(TimedListFrom(m_timeNow)).SecondOfDay(),
              WheelWaits::FromSettings(m_nWaitStartupSetting, m_nWaitResumeSetting, m_nWaitNormalSetting), load);
    if (load.overLimit) {
        // The previous list stays as it was.
        m_view.MessageBox(linkfmt::kTooManyLines, MB_OK | MB_SETFOREGROUND);
        return;
    }
    m_nWaitStartupSec = load.waits.startupSec;
    m_nWaitStartupSleep = load.waits.startupSleep;
    m_nWaitResumeSec = load.waits.resumeSec;
    m_nWaitResumeSleep = load.waits.resumeSleep;
    m_nWaitNormalSec = load.waits.normalSec;
    m_bWmaxPosGiven = load.wmaxPosGiven ? 1 : 0;
    if (load.wmaxPosGiven) m_ptWmaxPos = load.wmaxPos;
    m_szCloseTarget = std::move(load.closeTarget);
    m_pTimedTables->entries = std::move(load.entries);
    m_nTimedCount = static_cast<int>(m_pTimedTables->entries.size());
    m_nTimedIndex = 0;
    m_bListSteady = m_bListWatched;
}

bool CKalvorethDlg::GetCurrentTimedEntry(std::string& text) { return TimedEntryText(m_nTimedIndex, text); }

// Fills the text even when it returns false; the result says whether the entry may go now. An
// index outside the table throws from at().
bool CKalvorethDlg::TimedEntryText(int index, std::string& text) {
    const TimedEntry& e = m_pTimedTables->entries.at(static_cast<std::size_t>(index));
    // Cuts the separator and hh:mm:ss, 9 bytes, so "app 07:30:00" becomes "app".
    text = e.line.substr(0, e.line.size() - 9);
    if (m_nTimedLaunchState == 0 || e.space || !m_bStartupRegistered || !m_bAfterSwitchTime) return true;
    if (!m_bStartupWait) return false;
    // Strictly later than the switch minute: with a switch time of 07:30, 07:30 gives false and
    // 07:31 gives true.
    return Local(m_timeNow).MinuteOfDay() > m_nSwitchHour * 60 + m_nSwitchMinute;
}

bool CKalvorethDlg::IsWheelLine(const std::string& text, bool bRaw, bool bBare) const {
    return linkfmt::IsWheelLine(text, bRaw, bBare);
}

int CKalvorethDlg::GetWheelNotches(const std::string& text) const { return linkfmt::GetWheelNotches(text); }

bool CKalvorethDlg::ListHasQuit() {
    std::string data;
    if (!ReadFileBytes(DataPath(linkfmt::kFileName), data)) {
        m_view.MessageBox(linkfmt::kOpenFailed, MB_OK | MB_SETFOREGROUND);
        return false;
    }
    bool over = false;
    const auto lines = linkfmt::SplitRunLines(data, over);
    if (over) {
        m_view.MessageBox(linkfmt::kTooManyLines, MB_OK | MB_SETFOREGROUND);
        return false;
    }
    for (const auto& l : lines)
        if (l.size() >= 5 && l.compare(l.size() - 5, 5, " QUIT") == 0) return true;
    return false;
}

}  // namespace kal
