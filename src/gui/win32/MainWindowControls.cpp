// The main window's controls, as the View port sees them. The logic reads and
// sets them on every tick; each control's handle is looked up once, and the
// texts and check states are kept here: the logic sets them, the user's edits
// and clicks update them through their notifications. A tick that changes only
// the clock then changes only that label, and reads nothing back from Windows.
#include "MainWindow.h"

#include "Text.h"

namespace kal::win32 {

namespace {
bool IsButtonWithState(int id) {
    return id == IDC_W_COUNTDOWN_RADIO || id == IDC_W_SETTIME_RADIO || id == IDC_W_STARTUP;
}
}  // namespace

std::size_t MainWindow::ControlSlot(int id) { return static_cast<std::size_t>(id - kFirstControl); }

bool MainWindow::IsMainControl(int id) { return id >= kFirstControl && id < kFirstControl + kControlCount; }

void MainWindow::LookUpControls() {
    for (int id = kFirstControl; id < kFirstControl + kControlCount; ++id) {
        const std::size_t slot = ControlSlot(id);
        m_items[slot] = GetDlgItem(m_hwnd, id);
        m_itemTexts[slot].reset();
        m_itemChecks[slot].reset();
    }
}

HWND MainWindow::Item(int id) const {
    return IsMainControl(id) ? m_items[ControlSlot(id)] : GetDlgItem(m_hwnd, id);
}

void MainWindow::OnEditChanged(int id) {
    // The logic's own texts are in place already.
    if (m_settingText || !IsMainControl(id)) return;
    m_itemTexts[ControlSlot(id)] = WindowText(Item(id));
}

void MainWindow::OnButtonClicked(int id) {
    // A click on one radio button unchecks the other: all states are read again.
    if (!IsButtonWithState(id)) return;
    for (const int button : {IDC_W_COUNTDOWN_RADIO, IDC_W_SETTIME_RADIO, IDC_W_STARTUP})
        m_itemChecks[ControlSlot(button)] = SendMessageW(Item(button), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string MainWindow::GetItemText(int id) {
    if (!IsMainControl(id)) return ItemText(m_hwnd, id);
    std::optional<std::string>& known = m_itemTexts[ControlSlot(id)];
    if (!known) known = WindowText(Item(id));
    return *known;
}

void MainWindow::SetItemText(int id, const std::string& text) {
    if (!IsMainControl(id)) {
        win32::SetItemText(m_hwnd, id, text);
        return;
    }
    std::optional<std::string>& known = m_itemTexts[ControlSlot(id)];
    if (!known) known = WindowText(Item(id));
    // Unchanged: no repaint, and an edit keeps its caret and selection.
    if (*known == text) return;
    HWND control = Item(id);
    if (!control) return;
    // The texts of a window that is not on screen (hidden in the tray, minimised)
    // are put in place when it comes back: its minute ticks (the clock, the
    // countdown's end in the edits) then cost no call and no repaint.
    const std::size_t slot = ControlSlot(id);
    if (!IsWindowOnScreen()) {
        known = text;
        m_textPending[slot] = true;
        return;
    }
    m_textPending[slot] = false;
    m_settingText = true;
    SetWindowTextW(control, Wide(text).c_str());
    m_settingText = false;
    known = text;
}

void MainWindow::ShowPendingTexts() {
    for (int id = kFirstControl; id < kFirstControl + kControlCount; ++id) {
        const std::size_t slot = ControlSlot(id);
        if (!m_textPending[slot]) continue;
        m_textPending[slot] = false;
        const std::optional<std::string>& known = m_itemTexts[slot];
        HWND control = Item(id);
        if (!control || !known) continue;
        m_settingText = true;
        SetWindowTextW(control, Wide(*known).c_str());
        m_settingText = false;
    }
}

int MainWindow::GetRadioIndex() {
    if (GetCheck(IDC_W_COUNTDOWN_RADIO)) return 0;
    if (GetCheck(IDC_W_SETTIME_RADIO)) return 1;
    return -1;
}

void MainWindow::SetRadioIndex(int index) {
    SetCheck(IDC_W_COUNTDOWN_RADIO, index == 0);
    SetCheck(IDC_W_SETTIME_RADIO, index == 1);
}

bool MainWindow::GetCheck(int id) {
    if (!IsMainControl(id)) return IsDlgButtonChecked(m_hwnd, id) == BST_CHECKED;
    std::optional<bool>& known = m_itemChecks[ControlSlot(id)];
    if (!known) known = SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return *known;
}

void MainWindow::SetCheck(int id, bool checked) {
    if (GetCheck(id) == checked) return;
    SendMessageW(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (IsMainControl(id)) m_itemChecks[ControlSlot(id)] = checked;
}

void MainWindow::SetSpinRange(int id, int lo, int hi) {
    SendMessageW(Item(id), UDM_SETRANGE32, static_cast<WPARAM>(lo), static_cast<LPARAM>(hi));
}

void MainWindow::SetIndicatorColor(Rgb colour) {
    if (m_indicatorColour == colour) return;
    m_indicatorColour = colour;
    if (m_indicatorBrush) DeleteObject(m_indicatorBrush);
    m_indicatorBrush = CreateSolidBrush(RGB(colour.r, colour.g, colour.b));
    InvalidateRect(Item(IDC_W_INDICATOR), nullptr, TRUE);
}

Rgb MainWindow::ButtonFaceColor() {
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

Rect MainWindow::ControlScreenRect(int id) {
    RECT r{};
    HWND control = Item(id);
    if (!control || !GetWindowRect(control, &r)) return {};
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace kal::win32
