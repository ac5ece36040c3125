// A recording View for core tests: it remembers what the program shows and
// answers menus, message boxes and dialogs from scripts. A script may run
// ticks before it answers, as a real nested modal loop would.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "View.h"

namespace kal {

class ScriptedView : public View {
public:
    std::map<int, std::string> texts;
    int radio = -1;
    std::map<int, bool> checks;
    std::map<int, std::pair<int, int>> spinRanges;
    Rgb indicator{1, 2, 3};
    Rgb buttonFace{240, 240, 240};
    std::map<int, Rect> controlRects;
    std::string caption;
    bool visible = true;
    bool minimized = false;
    Point pos{0, 0};
    Point size{0, 0};
    Rect desktop{0, 0, 1280, 800};
    bool dropsAccepted = false;
    bool timerRunning = false;
    int timerMs = 0;
    bool ended = false;
    int quitCode = -1;

    bool trayAccepts = true;
    bool trayShown = false;
    int trayIcon = 0;
    std::string trayTip;
    int trayAdds = 0, trayModifies = 0, trayDeletes = 0;

    Point cursor{0, 0};
    struct MenuCall {
        std::vector<MenuItem> items;
        Point at;
    };
    std::vector<MenuCall> menus;
    std::function<int(const std::vector<MenuItem>&)> menuAnswer;  // default: 0 (dismissed)

    struct Message {
        std::string text;
        unsigned flags;
    };
    std::vector<Message> messages;
    std::function<int(const Message&)> messageAnswer;  // default: IDOK / IDYES

    std::vector<std::string> continueCaptions, quitCaptions;
    std::function<int()> continueAnswer;  // default: IDNO
    std::function<int()> quitAnswer;      // default: IDOK
    int aboutShown = 0;
    // The editing dialogs: each "press of OK" tries the next fields in its list; the
    // dialog ends with IDOK when one is accepted, with IDCANCEL when the list runs out.
    std::vector<WaitFields> waitTries;
    std::vector<WaitFields> waitShown;
    std::vector<TimeSettingsFields> timeSettingsTries;
    std::vector<TimeSettingsFields> timeSettingsShown;
    std::vector<CommentFields> commentTries;
    std::vector<SlideFields> slideTries;
    int commentShown = 0, slideShown = 0;
    std::vector<std::string> openFileAnswers;  // one per dialog; empty: cancelled
    std::vector<std::string> openFileFilters;
    int foregrounds = 0;
    bool ctrl = false;
    bool shift = false;
    std::vector<int> showCalls;

    // ---- View ----
    std::string GetItemText(int id) override { return texts[id]; }
    void SetItemText(int id, const std::string& t) override { texts[id] = t; }
    int GetRadioIndex() override { return radio; }
    void SetRadioIndex(int index) override { radio = index; }
    bool GetCheck(int id) override { return checks[id]; }
    void SetCheck(int id, bool c) override { checks[id] = c; }
    void SetSpinRange(int id, int lo, int hi) override { spinRanges[id] = {lo, hi}; }
    void SetIndicatorColor(Rgb c) override { indicator = c; }
    Rgb ButtonFaceColor() override { return buttonFace; }
    Rect ControlScreenRect(int id) override { return controlRects[id]; }

    void SetCaption(const std::string& t) override { caption = t; }
    bool ShowWindow(int cmd) override;
    bool IsMinimized() override { return minimized; }
    Point WindowPos() override { return pos; }
    void MoveWindow(int x, int y, int w, int h) override {
        pos = {x, y};
        size = {w, h};
    }
    Rect DesktopRect() override { return desktop; }
    void SetForeground() override { ++foregrounds; }
    void AcceptDropFiles() override { dropsAccepted = true; }
    void StartTimer(int ms) override {
        timerRunning = true;
        timerMs = ms;
        if (clockMs) timerStartedMs = clockMs();
        nextTickMs = timerStartedMs + ms;
    }
    void StopTimer() override { timerRunning = false; }
    // Ticks on demand, as the window does it: the moment of the next tick on the
    // virtual clock (clockMs), set by StartTimer, ScheduleTick and the at-once
    // requests of nested loops. Tests that tick at the plain 100 ms pace ignore it.
    std::function<std::int64_t()> clockMs;
    std::int64_t nextTickMs = 0;
    std::int64_t timerStartedMs = 0;
    int schedules = 0;
    void ScheduleTick(Time at, int withinMs) override;
    void TickAtOnce() {
        if (clockMs && clockMs() < nextTickMs) nextTickMs = clockMs();
    }
    bool IsWindowOnScreen() override { return visible && !minimized; }
    // A view that watches the list's folder (the test tells of each change itself).
    bool watchesFolders = false;
    bool WatchFolderOf(const std::string&) override { return watchesFolders; }
    bool tipOnHover = false;
    bool TrayTipShownOnHover() override { return tipOnHover; }
    void EndDialog() override { ended = true; }
    void PostQuit(int code) override { quitCode = code; }

    bool TrayAdd(int icon, const std::string& tip) override;
    bool TrayModify(int icon, const std::string& tip) override;
    bool TrayDelete() override;
    void TraySetMenu(const std::vector<MenuItem>& items) override { trayMenus.push_back(items); }
    std::vector<std::vector<MenuItem>> trayMenus;  // the icon's menu, each time it was sent

    Point CursorPos() override { return cursor; }
    int TrackPopupMenu(const std::vector<MenuItem>& items, Point at) override;
    int MessageBox(const std::string& text, unsigned flags) override;
    int DoContinueDlg(const std::string& c) override;
    int DoQuitDlg(const std::string& c) override;
    void DoAboutDlg() override { ++aboutShown; }
    int DoWWaitDlg(const WaitFields& initial, const AcceptFn<WaitFields>& onOk) override {
        waitShown.push_back(initial);
        return Try(waitTries, onOk);
    }
    int DoTimeSettingsDlg(const TimeSettingsFields& initial, const AcceptFn<TimeSettingsFields>& onOk) override {
        timeSettingsShown.push_back(initial);
        return Try(timeSettingsTries, onOk);
    }
    int DoCommentDlg(const AcceptFn<CommentFields>& onOk) override {
        ++commentShown;
        return Try(commentTries, onOk);
    }
    int DoTimeSlideDlg(const AcceptFn<SlideFields>& onOk) override {
        ++slideShown;
        return Try(slideTries, onOk);
    }
    std::string OpenFileDialog(const std::string& filter) override {
        openFileFilters.push_back(filter);
        if (openFileAnswers.empty()) return {};
        std::string a = openFileAnswers.front();
        openFileAnswers.erase(openFileAnswers.begin());
        return a;
    }
    bool IsCtrlDown() override { return ctrl; }
    bool IsShiftDown() override { return shift; }

    template <class F>
    static int Try(std::vector<F>& tries, const AcceptFn<F>& onOk) {
        while (!tries.empty()) {
            F f = tries.front();
            tries.erase(tries.begin());
            if (onOk(f)) return IDOK;
        }
        return IDCANCEL;
    }

    // Texts of the menu items, in order.
    static std::vector<std::string> Texts(const std::vector<MenuItem>& items);
    static std::vector<int> Ids(const std::vector<MenuItem>& items);
};

}  // namespace kal
