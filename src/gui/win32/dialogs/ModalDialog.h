// A modal dialog from a dialog template of the program's resources. Its run is
// a nested message loop in which the main window's timer keeps ticking.
// OK asks Accept() first: the dialog ends with IDOK only when it agrees, and
// otherwise stays open with the texts as typed. ｷｬﾝｾﾙ, Escape and the close
// button end it with IDCANCEL.
#pragma once

#include <string>

#include "../Win32.h"
#include "DialogFields.h"

namespace kal::win32 {

class ModalDialog {
public:
    explicit ModalDialog(int templateId) : m_templateId(templateId) {}
    virtual ~ModalDialog() = default;
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Runs the dialog owned by `owner` (may be null). The dialog's answer; IDCANCEL
    // when the run was ended from outside (the program is closing).
    int Run(HWND owner);
    HWND Hwnd() const { return m_hwnd; }

protected:
    // After the controls exist. False when it has set the focus itself.
    virtual bool OnInit() { return true; }
    // True when OK may end the dialog.
    virtual bool Accept() { return true; }
    // Commands other than OK and Cancel; true when handled.
    virtual bool OnCommand(int /*id*/, int /*code*/) { return false; }
    // Any other message; true with `result` set when handled.
    virtual bool OnMessage(UINT /*msg*/, WPARAM /*wp*/, LPARAM /*lp*/, INT_PTR& /*result*/) { return false; }

    void End(int result);
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    void LimitText(int id, int characters);
    // Gives edit `id` the focus with its whole text selected.
    void FocusAndSelect(int id);
    // The controls by id, for the field handling that both views share.
    dialog_fields::Controls Access();

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp);

    int m_templateId;
    HWND m_hwnd = nullptr;
    bool m_checking = false;  // OK's check runs (it may open a message box)
};

}  // namespace kal::win32
