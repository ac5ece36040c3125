#include "PromptDlg.h"

#include "../Text.h"

namespace kal::win32 {

namespace {
constexpr UINT_PTR kTimeoutTimer = 1;  // the dialog's own timer 1, apart from the main window's
}

bool PromptDlg::OnInit() {
    SetWindowTextW(Hwnd(), Wide(m_caption).c_str());
    MessageBeep(MB_ICONEXCLAMATION);
    SetForegroundWindow(Hwnd());
    SetTimer(Hwnd(), kTimeoutTimer, m_timeoutMs, nullptr);
    return true;
}

void PromptDlg::Answer(int result) {
    KillTimer(Hwnd(), kTimeoutTimer);
    End(result);
}

bool PromptDlg::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    // Escape and the close button arrive as IDCANCEL: the caller takes it as no.
    if (id == IDYES || id == IDNO || id == IDOK || id == IDCANCEL) {
        Answer(id);
        return true;
    }
    return false;
}

bool PromptDlg::OnMessage(UINT msg, WPARAM wp, LPARAM, INT_PTR& result) {
    if (msg != WM_TIMER || wp != kTimeoutTimer) return false;
    Answer(m_timeoutAnswer);
    result = 0;
    return true;
}

}  // namespace kal::win32
