// The main window's state and every handler of the program.
// Plain C++: it reaches the system only through the Platform and View ports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "LinkFormat.h"
#include "Platform.h"
#include "ListTools.h"
#include "SettingsFile.h"
#include "TimedList.h"
#include "Types.h"
#include "View.h"

namespace kal {

enum StartupMode : int {
    STARTUP_MODE_NONE = 0,
    STARTUP_MODE_RUN = 1,
    STARTUP_MODE_NO_RUN = 2,
    STARTUP_MODE_WAIT_SWITCH = 3,
};

// The timed list: one record per timed line of the list file.
struct TimedTables {
    std::vector<TimedEntry> entries;
};

// The program's fixed texts.
namespace text {
inline constexpr const char* kSettingsOpenFailed = "settings.txtが開けません";
inline constexpr const char* kEnterInteger = "整数を入力してください。";
inline constexpr const char* kEnterValidValue = listtools::kInvalidValue;
inline constexpr const char* kConfirmPowerOffNow = "終了しますか？";
inline constexpr const char* kNoShortcut = "ショートカットファイルが作成されていません";
}  // namespace text

class CKalvorethDlg {
public:
    CKalvorethDlg(Platform& platform, View& view);
    ~CKalvorethDlg();
    CKalvorethDlg(const CKalvorethDlg&) = delete;
    CKalvorethDlg& operator=(const CKalvorethDlg&) = delete;

    // ---- state (names, types and start values as the program has always used them) ----
    int m_bTimedLaunchBusy = 0;
    int m_bStartupPending = 1;
    int m_bStartupRunning = 0;
    int m_bSequenceReady = 1;
    int m_bSwitchRunPending = 1;
    int m_bLinkButtonIdle = 1;
    int m_bArmed = 0;
    int m_bBeforeNonStart = 0;
    int m_bLinkFileOpened = 0;
    int m_bResumed = 0;
    int m_bResumeRun = 0;
    int m_bStartupLinkRun = 0;
    int m_bWmaxPosGiven = 0;
    int m_bShowSwitchPlusCountdown = 0;
    int m_bExtendPromptShown = 0;
    int m_bQuitPromptShown = 0;
    int m_bExtendPromptEnabled = 1;
    int m_bMovedSinceDblClk = 1;
    int m_bLinkListHasQuit = 0;
    int m_bClosingByCommand = 0;
    int m_bAutoExtend = 0;
    int m_bLinkMode = 0;
    int m_bAfterSwitchTime = 0;
    int m_bStartupLinkOff = 0;
    int m_bStartupWait = 0;
    int m_bShutdownMode = 0;
    int m_bShutdownModeSaved = 0;
    int m_nStartupMode = STARTUP_MODE_NONE;
    int m_nCountdownChoice = 0;
    int m_nTimedLaunchState = 0;
    int m_nLastLaunchResult = 0;
    // The entry whose watched launch asked to be launched again (result 2), and how
    // often it has been since.
    std::string m_strRelaunchPath;
    int m_nRelaunchShowCmd = 0;
    // The encoding of the list as last read, for the lines handed to the system.
    linkfmt::ListEncoding m_listEncoding = linkfmt::ListEncoding::Utf8;
    int m_nRelaunchCount = 0;
    int m_bRelaunching = 0;
    int m_nShortcutReported = 0;  // the shortcut problem last shown (ShortcutProblem)
    int m_nWaitStartupSec = 0;
    int m_nWaitStartupSleep = 0;
    int m_nWaitResumeSec = 0;
    int m_nWaitResumeSleep = 0;
    int m_nWaitNormalSec = 0;
    int m_nWaitStartupSetting = 0;
    int m_nWaitResumeSetting = 0;
    int m_nWaitNormalSetting = 0;
    int m_nSavedSetHour = 0;
    int m_nSavedSetMinute = 0;
    int m_nSetHour = 0;
    int m_nSetMinute = 0;
    int m_nSwitchHour = 0;
    int m_nSwitchMinute = 0;
    int m_nNonStartHour = 0;
    int m_nNonStartMinute = 0;
    Point m_ptWmaxPos;
    Point m_ptWindow;
    Time m_timeNow = 0;
    Time m_timeClosed = 0;
    int m_nUptimeAtClose = 0;
    int m_nUptimeAtStart = 0;
    int m_nUptimeMark = 0;
    Time m_spanCountdown = 0;  // seconds
    int m_nLastMinute = -1;
    int m_nTimedIndex = 0;
    int m_nTimedCount = 0;
    Time m_timeLastTimedLaunch = 0;
    Time m_timePowerOffRequested = -1;  // the second of the last power request
    std::unique_ptr<TimedTables> m_pTimedTables;  // held while m_nTimedLaunchState is not 2
    std::string m_szCloseTarget;
    int m_nEditHour = 0;
    int m_nEditMinute = 0;
    int m_nPowerOffKind = 0;
    int m_bStartupRegistered = 0;

    // Folder that holds settings.txt and link_path.txt: the program's own folder,
    // whatever the current directory (empty only for a program path without one).
    std::string m_strDataDir;
    static std::string ProgramFolder(Platform& platform);

    // ---- start ----
    // The program start: false when another copy of the same program file runs.
    static bool TakeInstanceLock(Platform& platform);
    static std::string InstanceLockName(const std::string& modulePath, bool namesIgnoreCase);
    bool OnInitDialog();

    // ---- data exchange ----
    bool UpdateData(bool bSaveAndValidate);

    // ---- window messages ----
    void OnTimer();
    void OnCommand(int id);
    void OnContextMenu();
    void OnTrayNotify(int mouseMessage);
    // The view saw the tray host go away (false) or a host come (true, also when
    // the shell's tray was rebuilt): without a host the icon is not held; with one
    // it is added again.
    void OnTrayHostChanged(bool present);
    void OnPowerBroadcast(int event);
    void OnSysCommand(int id);
    void OnMove();
    void OnLButtonDblClk();
    void OnClose();
    void OnDestroy();
    void OnDropFiles(const std::vector<std::string>& paths);

    // ---- display ----
    void RefreshDisplay();
    void ApplyAutoExtend();
    void SetAllCaptions();
    void UpdateCountdownCaption();
    void UpdateAutoExtendCaption();
    void UpdateLinkCaption();
    void UpdateStartupCaption();
    void UpdateSetCaption(bool oneTime);
    Rgb IndicatorColor();

    // ---- countdown commands ----
    void OnCountdownRadio();
    void OnCountdown30m();
    void OnCountdown1h();
    void OnCountdown1h30m();
    void OnSetTimeRadio();
    void OnSetToNow();
    void OnResetSetTime();
    void OnHourEditFocus();
    void OnMinuteEditFocus();
    void OnMinuteSpinDelta(int pos, int delta);
    void OnSet(bool bConfirmNow);
    void OnPlus30m();
    void OnAutoExtendOn();
    void OnAutoExtendOff();
    bool CheckTimeEdits();

    // ---- power-off ----
    void PowerOff();
    void OnShutdownMode();
    void OnHibernateMode();

    // ---- window ----
    void OnSpecifyTime();
    void OnQuit();
    Point CentredPosition();
    bool PositionNeverSaved();

    // ---- tray ----
    std::string TrayTip();
    int TrayIconId() const;
    int ChooseTrayPopup(bool rightButton);
    std::vector<MenuItem> TrayPopupItems(int popup);
    std::vector<MenuItem> ContextMenuItems(int control);

    // ---- tick helpers ----
    void WaitMilliseconds(int ms);
    // The wall-clock seconds a tick answers for: from the second after the last
    // tick's clock up to its own. After a late tick or a forward step of the clock
    // what fell due in between is due now, once; after a backward step the seconds
    // seen already are not seen again. A resume, the first tick and a gap too long
    // to be a late tick start afresh: only the tick's own second counts.
    struct TickSpan {
        Time from = 0;
        Time to = 0;
        bool Covers(Time t) const { return from <= t && t <= to; }
    };
    static constexpr Time kNoTick = INT64_MIN;
    // Spans are taken from a mark: the latest second answered for. The tick has its
    // own, and the deadline one of its own, which arming opens again from its moment
    // (the seconds since are new to the deadline, even where the clock went back).
    bool CatchUpHolds(Time last, Time now) const;  // the mark is recent enough to catch up from
    TickSpan SpanAt(Time last, Time now) const;    // the span of a tick now
    TickSpan TakeSpan(Time& last, Time now);       // the same, moving the mark on
    TickSpan PendingSpan(Time now) const;          // the seconds after the last tick's, up to now
    Time TimedListFrom(Time now) const;    // the time the timed list is ordered from on a reload
    Time DeadlineFrom(Time t);             // the deadline of the edits as the tick sees it at t
    bool SwitchRunAwaited() const;  // armed, and the start-up's list run waits for the switch time
    bool SwitchRunDue(const TickSpan& span);
    bool TimedDue(int index, const TickSpan& span);
    Time m_timeLastTick = kNoTick;         // the latest clock a tick has answered for
    Time m_timeDeadlineLast = kNoTick;     // the same for the deadline and its prompts
    Time m_timeDeadlineDone = kNoTick;     // the deadline the tick last powered off for
    // The timer's handler: the tick, then the moment the next one is needed.
    void OnTickTimer();
    struct TickMoment {
        Time at = 0;        // the wall clock's second
        int withinMs = -1;  // or this many ms from now, when sooner
    };
    TickMoment NextTickMoment();
    void ScheduleNextTick();
    // Off screen, with nothing due and the list watched, the minute ticks are let pass
    // (MinuteUnneeded). The view hands each event to the logic after BeforeEvent,
    // which first ticks where a minute tick was let pass, so that every handler sees
    // the minute the tick would have shown it.
    bool MinuteUnneeded();
    void BeforeEvent();
    // The timer, every 100 ms until the ticks name their moments. While it is
    // stopped no event ticks either (after a suspend, the resume's handler comes first).
    void StartTicking();
    void StopTicking();
    bool m_bTicking = false;
    void OnListFolderChanged();
    Time m_timeMinuteDue = kNoTick;  // the minute tick let pass, or kNoTick
    bool m_bListWatchAsked = false;
    bool m_bListWatched = false;     // the view tells of every change in the list's folder
    bool m_bListChanged = false;     // a change since the last reload
    bool m_bListSteady = false;      // the last reload read the list, or found none
    int m_nListChangesShow = -1;     // and its changes all show in the folder: 1, 0, or -1 not asked yet

    // ---- timed list and line tests ----
    void LoadTimedList();
    bool GetCurrentTimedEntry(std::string& text);  // true when the entry may run now
    bool TimedEntryText(int index, std::string& text);  // the same for any entry
    bool IsWheelLine(const std::string& text, bool bRaw, bool bBare) const;
    int GetWheelNotches(const std::string& text) const;
    bool ListHasQuit();

    // ---- launching and running programs ----
    int LaunchEntry(const std::string& path, int nShowCmd);  // 0 opened, 1 failed, 2 launch again
    void CloseProgramsNamed(const std::string& exeName);
    std::uint64_t FindProcessMainWindow(int pid);
    int CountCloseTargetWindows();

    // ---- the list run and its commands ----
    void RunLinkList();
    void RunLinkListAsLaunch();
    void OnLinkButton();
    void OnLaunch();
    void OnLaunchMenu();
    void OnToggleTimedLaunch();
    void OnStartupLinkOff();
    void OnStartupLinkOn();
    void SetTimedLaunchState(int state);

    // ---- timed stepping and the start-up sequence ----
    bool RunTimedStepping(Time now, Time from);  // the entries due in [from, now]; true when a launch failed
    void WheelAfterLaunch(int launched, Time now);
    void ExecuteTimedEntry(int index, const std::string& text);
    void RunStartupSequence();
    void CatchUpTimedList();
    void CheckDesktopShortcut(bool bRepeatMessage);
    void RelaunchWatchedEntry();
    void ClickAndScroll(int notches);
    int NextTimed(int i) const { return i + 1 < m_nTimedCount ? i + 1 : 0; }
    int PrevTimed(int i) const { return i > 0 ? i - 1 : m_nTimedCount - 1; }
    int TimedSeconds(int i) const { return m_pTimedTables->entries[static_cast<std::size_t>(i)].seconds; }
    bool TimedCommented(int i) const { return m_pTimedTables->entries[static_cast<std::size_t>(i)].commented; }
    void OnStartupWaitOff();
    void OnStartupWaitOn();
    void OnToggleStartupWait();

    // ---- the list file ----
    void OpenLinkFile(bool bAllowTools);
    void ReplaceLinkFile();
    void OnSetLaunchMode();
    void OnSetLinkMode();
    std::string LinkFileFullPath() const;
    bool RewriteAndShowList(const std::function<std::string(std::string_view)>& transform);
    bool OnCommentOk(const CommentFields& fields);
    bool OnTimeSlideOk(const SlideFields& fields);

    // ---- start with the PC, the time settings ----
    std::string ResolveShortcut(const std::string& shortcutPath);
    void OnCheckStartup();
    void OnAfterSwitchTime();
    void OnAlwaysOn();
    void OnTimeSettings();

    // ---- helpers ----
    std::string BaseName();
    std::string SettingsPath() const;
    std::string DataPath(const char* name) const;
    // Local calendar fields, and a local date and time back to a time. Each remembers
    // its last answer: the tick asks the same question ten times a second.
    LocalTime Local(Time t);
    Time FromLocal(const LocalTime& lt);
    void SendToTray();
    void ReportSettingsOpenFailed();
    bool SettingsWrite(std::initializer_list<SettingsFile::Field> fields);
    void HoldTimedTables(bool hold);
    // A field of settings.txt as the program takes it: in its range, or as a fresh
    // file has it (the waits clamped into theirs).
    static std::int32_t SettingValue(const SettingsFile::Image& f, int offset);
    static bool SettingInRange(int offset, std::int32_t value);

    Platform& m_platform;
    View& m_view;

    // ---- tray icon bookkeeping ----
    bool TryAddTrayIcon();
    bool TrayAddRetryDue(Time now) const;  // about once a second, at the first tick of a new second
    void RefreshTrayIcon();
    void RefreshTrayMenu();
    bool m_bTrayIconAdded = false;
    std::string m_strTrayTipSent;
    int m_nTrayIconSent = 0;
    std::vector<MenuItem> m_trayMenuSent;
    int m_nTrayAddAttempts = 0;
    Time m_timeTrayAddTried = 0;
    Time m_timeClockShown = 0;  // about the second the last tick showed on the clock label

private:
    struct LocalCache {
        Time t = 0;
        LocalTime lt;
        bool valid = false;
    };
    LocalCache m_localCache[2];  // the tick's clock and the reference time
    LocalCache m_fromLocalCache;
    bool LoadSettings();
    bool m_bWindowPosValid = true;  // the loaded window position lies in the coordinate range
    void DetectStartupMode();
};

// Minutes of day difference a - b taken round the clock (0..1439).
int MinutesAround(int a, int b);

}  // namespace kal
