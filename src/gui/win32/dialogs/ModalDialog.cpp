#include "ModalDialog.h"

#include "../Text.h"

namespace kal::win32 {

int ModalDialog::Run(HWND owner) {
    const INT_PTR answer = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), owner, &Proc,
                                           reinterpret_cast<LPARAM>(this));
    m_hwnd = nullptr;
    // 0 or -1: the loop was ended by the program's quit message, or the dialog
    // could not be made; nothing goes ahead.
    return answer > 0 ? static_cast<int>(answer) : IDCANCEL;
}

INT_PTR CALLBACK ModalDialog::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<ModalDialog*>(lp);
        SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        self->m_hwnd = hwnd;
        return self->OnInit() ? TRUE : FALSE;
    }
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no pointer yet and get the
    // default handling.
    auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return self ? self->Handle(msg, wp, lp) : FALSE;
}

INT_PTR ModalDialog::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR result = 0;
    if (OnMessage(msg, wp, lp, result)) return result;
    if (msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wp);
    const int code = HIWORD(wp);
    if (OnCommand(id, code)) return TRUE;
    if (id == IDOK && code == BN_CLICKED) {
        // Accept may run a nested message loop, for instance a message box; an OK arriving
        // meanwhile is swallowed so that Accept is not entered twice.
        if (m_checking) return TRUE;
        m_checking = true;
        const bool accepted = Accept();
        m_checking = false;
        if (accepted) End(IDOK);
        return TRUE;
    }
    // Escape and the close button also arrive as IDCANCEL, so the notification code is not
    // checked.
    if (id == IDCANCEL) {
        End(IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void ModalDialog::End(int result) { EndDialog(m_hwnd, result); }

std::string ModalDialog::Text(int id) const { return ItemText(m_hwnd, id); }

void ModalDialog::SetText(int id, const std::string& text) { SetItemText(m_hwnd, id, text); }

bool ModalDialog::IsChecked(int id) const { return IsDlgButtonChecked(m_hwnd, id) == BST_CHECKED; }

void ModalDialog::SetChecked(int id, bool checked) {
    CheckDlgButton(m_hwnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void ModalDialog::LimitText(int id, int characters) {
    SendDlgItemMessageW(m_hwnd, id, EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

void ModalDialog::FocusAndSelect(int id) {
    HWND edit = GetDlgItem(m_hwnd, id);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

dialog_fields::Controls ModalDialog::Access() {
    return {[this](int id) { return Text(id); }, [this](int id, const std::string& text) { SetText(id, text); },
            [this](int id) { return IsChecked(id); }, [this](int id, bool checked) { SetChecked(id, checked); }};
}

}  // namespace kal::win32
