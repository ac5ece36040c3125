// The main window: a passive view. It shows what the program's logic
// (CKalvorethDlg) sets through the View port and hands every user action to
// the matching handler of the logic.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>
#include <optional>

#include "UiMetrics.h"
#include "View.h"

class QAbstractButton;
class QLineEdit;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace kal {
class CKalvorethDlg;
}

namespace kal::gui {

class SpinButtons;
class TickTimer;
class TrayHostWatch;

class KalvorethWindow : public QWidget, public View {
public:
    explicit KalvorethWindow(QWidget* parent = nullptr);
    ~KalvorethWindow() override;

    // The logic that receives the user's actions; set before it initialises.
    void SetDialog(CKalvorethDlg* dlg) { m_dlg = dlg; }
    // True when the logic's last show request was a hide.
    bool HiddenByLogic() const { return m_hiddenByLogic; }
    // True once EndDialog or PostQuit was asked for (even before the event loop runs).
    bool QuitRequested() const { return m_quitRequested; }
    QWidget* Control(int id) const;
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    // Test hook: a cursor position to report instead of the real one.
    void SetFakeCursorPos(std::optional<QPoint> pos) { m_fakeCursor = pos; }
    // Hands an event to the logic (a handler call) and asks for a tick at once. During a
    // blocking wait of the logic it is kept until the wait is over, as the logic is busy.
    void Deliver(std::function<void()> handlerCall);
    // A blocking wait of the logic (the platform's wait hook): for about `ms` the window
    // repaints and answers the window manager, while user input waits and no tick runs.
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

    // ---- View: tray, menus, messages, dialogs, keyboard (WindowShell.cpp) ----
    bool TrayAdd(int iconId, const std::string& tip) override;
    bool TrayModify(int iconId, const std::string& tip) override;
    bool TrayDelete() override;
    void TraySetMenu(const std::vector<MenuItem>& items) override;
    Point CursorPos() override;
    int TrackPopupMenu(const std::vector<MenuItem>& items, Point at) override;
    int MessageBox(const std::string& text, unsigned flags) override;
    int DoContinueDlg(const std::string& caption) override;
    int DoQuitDlg(const std::string& caption) override;
    void DoAboutDlg() override;
    // ---- View: the editing dialogs and the file dialog (WindowForms.cpp) ----
    int DoWWaitDlg(const WaitFields& initial, const AcceptFn<WaitFields>& onOk) override;
    int DoTimeSettingsDlg(const TimeSettingsFields& initial, const AcceptFn<TimeSettingsFields>& onOk) override;
    int DoCommentDlg(const AcceptFn<CommentFields>& onOk) override;
    int DoTimeSlideDlg(const AcceptFn<SlideFields>& onOk) override;
    std::string OpenFileDialog(const std::string& filter) override;
    bool IsCtrlDown() override;
    bool IsShiftDown() override;

protected:
    // (WindowEvents.cpp)
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ApplyFrameSize();
    void ReportMove();
    void OpenAboutMenu();
    bool TrayHostPresent() const;
    void OnTrayHostsChanged();
    QWidget* ModalParent();

    CKalvorethDlg* m_dlg = nullptr;
    DialogUnits m_du;
    std::map<int, QWidget*> m_controls;
    // The texts of the controls as the logic last read or wrote them; the logic asks
    // ten times a second, and only what differs reaches the widgets.
    std::map<int, std::string> m_texts;
    bool m_clockBehind = false;
    QAbstractButton* m_countdownRadio = nullptr;
    QAbstractButton* m_setTimeRadio = nullptr;
    QLineEdit* m_hourEdit = nullptr;
    QLineEdit* m_minuteEdit = nullptr;
    SpinButtons* m_hourSpin = nullptr;
    SpinButtons* m_minuteSpin = nullptr;
    QWidget* m_indicator = nullptr;
    std::optional<Rgb> m_indicatorColour;
    TickTimer* m_tick = nullptr;
    QObject* m_activityWatch = nullptr;
    std::vector<std::function<void()>> m_deferred;
    void FlushDeferred();
    QSystemTrayIcon* m_tray = nullptr;
    int m_trayIconId = 0;
    // Follows the tray hosts coming and going; the logic is told of each change.
    TrayHostWatch* m_trayHosts = nullptr;
    bool m_trayOverDBus = false;
    bool m_trayHostPresent = false;
    QMenu* m_trayMenu = nullptr;  // the icon's menu in a D-Bus tray host
    QSize m_outerSize{246, 258};
    std::optional<QPoint> m_reportedPos;
    std::optional<QPoint> m_fakeCursor;
    bool m_hiddenByLogic = false;
    bool m_quitRequested = false;
};

}  // namespace kal::gui
