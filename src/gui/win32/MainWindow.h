// The main window (dialog template 102): a passive view. It shows what the
// program's logic (CKalvorethDlg) sets through the View port and hands every
// user action, timer tick, tray click and power notice to the logic.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Win32.h"

namespace kal::win32 {

class MainWindow : public View {
public:
    MainWindow() = default;
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window, hidden; false when it cannot be made.
    bool Create();
    HWND Hwnd() const { return m_hwnd; }
    // The logic that receives the user's actions; set before it initialises.
    void SetDialog(CKalvorethDlg* dlg) { m_dlg = dlg; }
    // Where WM_POWERBROADCAST goes (the platform's power notices): wParam, lParam.
    void SetPowerSink(std::function<void(WPARAM, LPARAM)> sink) { m_powerSink = std::move(sink); }
    // Where WM_COPYDATA goes (commands from the command line): wParam, lParam; true
    // when it was one.
    void SetCopyDataSink(std::function<bool(WPARAM, LPARAM)> sink) { m_copyDataSink = std::move(sink); }
    // True while a blocking wait of the logic runs.
    bool InBlockingWait() const { return m_waitDepth > 0; }
    // Told when the system's time or time zone was changed (WM_TIMECHANGE, or a
    // WM_SETTINGCHANGE): the platform reads its zone again. A tick follows at once.
    void SetTimeChangeSink(std::function<void()> sink) { m_timeChangeSink = std::move(sink); }
    bool HiddenByLogic() const { return m_hiddenByLogic; }
    bool QuitRequested() const { return m_quitRequested; }
    // Runs the message loop until the logic ends the run; the exit code.
    int RunMessageLoop();
    // A blocking wait of the logic (the platform's wait hook): for up to `ms` the
    // window repaints and answers the messages Windows and other programs send it,
    // so it never turns "not responding"; no tick runs, and input, posted commands
    // and tray clicks wait until the wait is over.
    void WaitKeepingAlive(int ms);

    // ---- View: controls ----
    std::string GetItemText(int id) override;
    void SetItemText(int id, const std::string& text) override;
    int GetRadioIndex() override;
    void SetRadioIndex(int index) override;
    bool GetCheck(int id) override;
    void SetCheck(int id, bool checked) override;
    void SetSpinRange(int id, int lo, int hi) override;
    void SetIndicatorColor(Rgb colour) override;
    Rgb ButtonFaceColor() override;
    Rect ControlScreenRect(int id) override;

    // ---- View: the window ----
    void SetCaption(const std::string& text) override;
    bool ShowWindow(int nShowCmd) override;
    bool IsMinimized() override;
    Point WindowPos() override;
    void MoveWindow(int x, int y, int width, int height) override;
    Rect DesktopRect() override;
    void SetForeground() override;
    void AcceptDropFiles() override;
    void StartTimer(int ms) override;
    void StopTimer() override;
    void ScheduleTick(Time at, int withinMs) override;
    bool IsWindowOnScreen() override;
    void EndDialog() override;
    void PostQuit(int code) override;

    // ---- View: tray, menus, messages, keyboard (MainWindowShell.cpp) ----
    bool TrayAdd(int iconId, const std::string& tip) override;
    bool TrayModify(int iconId, const std::string& tip) override;
    bool TrayDelete() override;
    Point CursorPos() override;
    int TrackPopupMenu(const std::vector<MenuItem>& items, Point at) override;
    int MessageBox(const std::string& text, unsigned flags) override;
    bool IsCtrlDown() override;
    bool IsShiftDown() override;
    bool WatchFolderOf(const std::string& file) override;
    // The shell sends the pointer's moves over the icon (WM_MOUSEMOVE) before it shows the tip.
    bool TrayTipShownOnHover() override { return true; }

    // ---- View: the dialogs (MainWindowDialogs.cpp) ----
    int DoContinueDlg(const std::string& caption) override;
    int DoQuitDlg(const std::string& caption) override;
    void DoAboutDlg() override;
    int DoWWaitDlg(const WaitFields& initial, const AcceptFn<WaitFields>& onOk) override;
    int DoTimeSettingsDlg(const TimeSettingsFields& initial, const AcceptFn<TimeSettingsFields>& onOk) override;
    int DoCommentDlg(const AcceptFn<CommentFields>& onOk) override;
    int DoTimeSlideDlg(const AcceptFn<SlideFields>& onOk) override;
    std::string OpenFileDialog(const std::string& filter) override;

private:
    // The controls 1000 to 1014 (MainWindowControls.cpp): their handles, looked up
    // once, and the texts and check states the logic set or the user changed.
    static constexpr int kFirstControl = IDC_W_CLOCK;
    static constexpr int kControlCount = IDC_W_INDICATOR - IDC_W_CLOCK + 1;
    static std::size_t ControlSlot(int id);
    static bool IsMainControl(int id);
    void LookUpControls();
    HWND Item(int id) const;
    void OnEditChanged(int id);
    void OnButtonClicked(int id);
    void ShowPendingTexts();
    // (MainWindowProc.cpp)
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp);
    void OnInitWindow();
    bool OnCommand(int id, int code);
    void OnDropFiles(HDROP drop);
    INT_PTR OnColorStatic(HDC dc, HWND control);
    void ReaddTrayIcon();
    // The owner of a dialog or message box: the window while it can be seen.
    // Each nested loop asks for a tick at once, so that it ticks from its start.
    HWND ModalOwner();
    // Input in a nested loop asks for a tick at once: watched from a loop's start
    // until the main loop runs again (MainWindow.cpp).
    void WatchNestedInput();
    void StopWatchingNestedInput();
    // The tick (MainWindow.cpp). One timer, one-shot, armed for the moment the logic
    // names. A WM_TIMER reaches the window procedure inside nested loops too (dialogs,
    // message boxes, menus), also while a tick runs one: the loop then ticks while
    // the outer tick waits for it.
    void ArmTick();
    void KillTick();
    void OnTickTimer();
    void TickAtOnce();
    // A call into the logic for a user action or a notice: held while a blocking wait
    // runs, then made; a tick at once after each.
    void Deliver(std::function<void()> call);
    void FlushDeferred();
    bool SendTray(DWORD message, int iconId, const std::string& tip, bool withIcon);
    // The list's folder, watched by a thread of its own that sleeps until a change
    // (a pool's idle worker would wake every few seconds under Wine); each change
    // posts kFolderChanged once until the window has handed it on (MainWindowShell.cpp).
    static constexpr UINT kFolderChanged = WM_APP + 18;
    static DWORD WINAPI FolderWatchThread(void* context);
    void StopWatchingFolder();

    HWND m_hwnd = nullptr;
    CKalvorethDlg* m_dlg = nullptr;
    std::function<void(WPARAM, LPARAM)> m_powerSink;
    std::function<bool(WPARAM, LPARAM)> m_copyDataSink;
    std::function<void()> m_timeChangeSink;
    std::array<HWND, kControlCount> m_items{};
    std::array<std::optional<std::string>, kControlCount> m_itemTexts;
    std::array<std::optional<bool>, kControlCount> m_itemChecks;
    std::array<bool, kControlCount> m_textPending{};  // set while the window was not on screen
    bool m_settingText = false;  // the logic's SetItemText is under way
    std::optional<std::string> m_caption;
    HICON m_iconLarge = nullptr;
    HICON m_iconSmall = nullptr;
    HBRUSH m_indicatorBrush = nullptr;
    std::optional<Rgb> m_indicatorColour;
    UINT m_taskbarCreated = 0;
    bool m_trayAdded = false;
    int m_trayIconId = 0;
    bool m_trayIconShown = false;  // the shell holds the icon of m_trayIconId
    std::string m_trayTip;
    bool m_hiddenByLogic = false;
    bool m_quitRequested = false;
    bool m_tickRunning = false;
    int m_tickMs = 100;
    long long m_tickDueMs = 0;  // wall clock, ms since 1970
    int m_tickDepth = 0;        // ticks running, one inside the other
    long long m_timerDueMs = -1;  // the moment the window's timer is set for; -1: none
    long long m_timerNextMs = -1;  // when the repeating timer fires next, wall clock; -1: not known
    long long m_timerRateMs = 0;   // its rate
    static constexpr long long kTimerLateMs = 30;  // how late a tick may come and still do
    int m_waitDepth = 0;        // blocking waits running
    bool m_quitDuringWait = false;
    int m_quitCode = 0;
    std::vector<std::function<void()>> m_deferred;
    HANDLE m_folderChange = INVALID_HANDLE_VALUE;
    HANDLE m_folderStop = nullptr;    // set: the watch thread ends
    HANDLE m_folderThread = nullptr;
    std::atomic<bool> m_folderChangePosted{false};
};

}  // namespace kal::win32
