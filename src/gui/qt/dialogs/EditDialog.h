// A small modal dialog laid out from a template in dialog units, with OK (id 1)
// and ｷｬﾝｾﾙ (id 2). OK asks the program's check first: the dialog closes with
// IDOK only when the check agrees, and otherwise stays open with the texts as
// typed. ｷｬﾝｾﾙ, Escape and the close button end it with IDCANCEL.
#pragma once

#include <QDialog>
#include <functional>
#include <span>
#include <string>

#include "DialogFields.h"
#include "DialogFrame.h"

namespace kal::gui {

class EditDialog : public QDialog {
public:
    EditDialog(const QString& caption, int width, int height, std::span<const ControlTemplate> controls,
               QWidget* parent);
    // Runs the dialog modally: IDOK or IDCANCEL.
    int Run();
    // The text of edit `id`, as typed.
    std::string Text(int id) const;

protected:
    void SetText(int id, const std::string& text);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    // Gives edit `id` the focus with its whole text selected.
    void FocusAndSelect(int id);
    // The controls by id, for the field handling that both views share.
    dialog_fields::Controls Access();
    // Asked when OK is pressed; true ends the dialog with IDOK.
    void SetCheck(std::function<bool()> check) { m_check = std::move(check); }
    const DialogUnits& Units() const { return m_du; }
    void reject() override;

private:
    void OnOk();
    DialogUnits m_du;
    std::function<bool()> m_check;
    bool m_checking = false;
};

}  // namespace kal::gui
