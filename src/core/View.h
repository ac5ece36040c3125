// The window toolkit as the program's logic sees it: the main window's
// controls by id, the window itself, the tray icon, menus, message boxes,
// the modal dialogs and the keyboard modifiers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Types.h"

namespace kal {

struct MenuItem {
    int id = 0;
    std::string text;
    bool operator==(const MenuItem&) const = default;
};

// What the small editing dialogs hold when OK is pressed: the texts as typed.
struct WaitFields {
    std::string startup, resume, normal;  // edits 1026, 1027, 1028
};
struct TimeSettingsFields {
    std::string switchHour, switchMinute, nonStartHour, nonStartMinute;
};
struct CommentFields {
    int mode = 0;        // 0 add "//", 1 remove it
    bool inner = false;  // "内側"
    std::string from = "1", to = "15000";
};
struct SlideFields {
    std::string startHour = "0", startMinute = "0", startSecond = "0";
    std::string endHour = "0", endMinute = "0", endSecond = "0";
    std::string width = "0";
};
// Called when OK is pressed: true closes the dialog with IDOK, false keeps it open.
template <class Fields>
using AcceptFn = std::function<bool(const Fields&)>;

class View {
public:
    virtual ~View() = default;

    // ---- controls ----
    virtual std::string GetItemText(int id) = 0;
    virtual void SetItemText(int id, const std::string& text) = 0;  // no repaint when unchanged
    virtual int GetRadioIndex() = 0;          // group 1001/1005: 0, 1, or -1 for none
    virtual void SetRadioIndex(int index) = 0;
    virtual bool GetCheck(int id) = 0;
    virtual void SetCheck(int id, bool checked) = 0;
    virtual void SetSpinRange(int id, int lo, int hi) = 0;
    virtual void SetIndicatorColor(Rgb colour) = 0;   // line 1014; no repaint when unchanged
    virtual Rgb ButtonFaceColor() = 0;
    virtual Rect ControlScreenRect(int id) = 0;

    // ---- the main window ----
    virtual void SetCaption(const std::string& text) = 0;
    // Returns whether the window was visible before the call.
    virtual bool ShowWindow(int nShowCmd) = 0;
    virtual bool IsMinimized() = 0;
    virtual Point WindowPos() = 0;                            // top-left of the frame
    virtual void MoveWindow(int x, int y, int width, int height) = 0;  // outer size
    virtual Rect DesktopRect() = 0;
    virtual void SetForeground() = 0;
    virtual void AcceptDropFiles() = 0;
    virtual void StartTimer(int ms) = 0;  // timer 1: ticks reach OnTimer; the first one after `ms`
    virtual void StopTimer() = 0;
    // Ticks on demand. After each tick the program names the next moment it needs one
    // (ScheduleNextTick): when the wall clock reaches second `at`, or `withinMs`
    // milliseconds from now when that comes sooner (negative: no such limit). An `at`
    // that has come means at once. Ticks in between change nothing, so a view that
    // ignores this and keeps ticking at the StartTimer period behaves the same.
    // Besides, every user action and every nested loop (a dialog, a menu, a message
    // box) asks for a tick at once: the handler may have changed what is due.
    virtual void ScheduleTick(Time at, int withinMs) {
        (void)at;
        (void)withinMs;
    }
    // The main window is on screen (shown and not minimised): its clock label then
    // changes every second.
    virtual bool IsWindowOnScreen() { return true; }
    // Tells the logic (OnListFolderChanged) whenever something in the folder that
    // holds `file` changes: a file made, removed, renamed or written. A view that can
    // do this lets the program sleep through the minutes in which nothing is due
    // while the window is off screen; it then hands every user action, command and
    // notification to the logic through BeforeEvent first. False when it cannot.
    virtual bool WatchFolderOf(const std::string& file) {
        (void)file;
        return false;
    }
    // The tray icon's tip is seen only with the pointer on the icon, and the view
    // hands the pointer's coming (OnTrayNotify) to the logic before the tip shows:
    // the tip of an armed power-off, which counts the minutes, then needs no tick
    // of its own.
    virtual bool TrayTipShownOnHover() { return false; }
    virtual void EndDialog() = 0;          // ends the main window's run
    virtual void PostQuit(int code) = 0;

    // ---- tray icon (each request may be refused, as a shell may) ----
    virtual bool TrayAdd(int iconId, const std::string& tip) = 0;
    virtual bool TrayModify(int iconId, const std::string& tip) = 0;
    virtual bool TrayDelete() = 0;
    // The entries of the icon's right-button popup as they stand, for a tray host
    // that shows a menu of the icon's own instead of asking the program (the
    // D-Bus tray); sent whenever they change while the icon is held.
    virtual void TraySetMenu(const std::vector<MenuItem>& items) { (void)items; }

    // ---- menus and messages ----
    virtual Point CursorPos() = 0;
    // Opens a popup menu at `at`; returns the chosen command id, 0 when none.
    virtual int TrackPopupMenu(const std::vector<MenuItem>& items, Point at) = 0;
    virtual int MessageBox(const std::string& text, unsigned flags) = 0;

    // ---- modal dialogs (each runs a nested loop in which ticks go on) ----
    virtual int DoContinueDlg(const std::string& caption) = 0;  // IDYES, IDNO, or IDCANCEL on Escape
    virtual int DoQuitDlg(const std::string& caption) = 0;      // IDOK or IDCANCEL
    virtual void DoAboutDlg() = 0;
    // "ホイールイベント待機時間の設定"; IDOK or IDCANCEL.
    virtual int DoWWaitDlg(const WaitFields& initial, const AcceptFn<WaitFields>& onOk) = 0;
    // "各種時間の設定" with the pages "切替時刻" and "非起動時刻"; IDOK or IDCANCEL.
    virtual int DoTimeSettingsDlg(const TimeSettingsFields& initial, const AcceptFn<TimeSettingsFields>& onOk) = 0;
    // "//の追加（削除）" and "指定時間をスライドさせる"; IDOK or IDCANCEL.
    virtual int DoCommentDlg(const AcceptFn<CommentFields>& onOk) = 0;
    virtual int DoTimeSlideDlg(const AcceptFn<SlideFields>& onOk) = 0;
    // Open-file dialog for an existing file matching `filter` (e.g. "*.txt"); empty when cancelled.
    virtual std::string OpenFileDialog(const std::string& filter) = 0;

    // ---- keyboard ----
    virtual bool IsCtrlDown() = 0;
    virtual bool IsShiftDown() = 0;
};

}  // namespace kal
