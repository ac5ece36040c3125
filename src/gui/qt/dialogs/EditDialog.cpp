#include "EditDialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include "Types.h"

namespace kal::gui {

EditDialog::EditDialog(const QString& caption, int width, int height, std::span<const ControlTemplate> controls,
                       QWidget* parent)
    : QDialog(parent) {
    m_du = SetUpDialog(this, caption, width, height);
    AddControls(this, m_du, controls);
    if (auto* ok = ControlById<QPushButton>(this, IDOK)) connect(ok, &QPushButton::clicked, this, &EditDialog::OnOk);
    if (auto* cancel = ControlById<QPushButton>(this, IDCANCEL))
        connect(cancel, &QPushButton::clicked, this, &EditDialog::reject);
}

int EditDialog::Run() {
    // 0 when the run was ended from outside (the program is closing): nothing was accepted.
    return exec() == IDOK ? IDOK : IDCANCEL;
}

std::string EditDialog::Text(int id) const {
    const auto* edit = ControlById<QLineEdit>(this, id);
    return edit ? edit->text().toStdString() : std::string();
}

void EditDialog::SetText(int id, const std::string& text) {
    if (auto* edit = ControlById<QLineEdit>(this, id)) edit->setText(QString::fromStdString(text));
}

bool EditDialog::IsChecked(int id) const {
    const auto* button = ControlById<QAbstractButton>(this, id);
    return button && button->isChecked();
}

void EditDialog::SetChecked(int id, bool checked) {
    if (auto* button = ControlById<QAbstractButton>(this, id)) button->setChecked(checked);
}

void EditDialog::FocusAndSelect(int id) {
    if (auto* edit = ControlById<QLineEdit>(this, id)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

void EditDialog::OnOk() {
    // The check may open a message box whose nested loop lets OK be pressed again.
    if (m_checking) return;
    m_checking = true;
    const bool accepted = !m_check || m_check();
    m_checking = false;
    if (accepted) done(IDOK);
}

void EditDialog::reject() {
    if (m_checking) return;  // the check's message is still open
    done(IDCANCEL);
}

dialog_fields::Controls EditDialog::Access() {
    return {[this](int id) { return Text(id); }, [this](int id, const std::string& text) { SetText(id, text); },
            [this](int id) { return IsChecked(id); }, [this](int id, bool checked) { SetChecked(id, checked); }};
}

}  // namespace kal::gui
