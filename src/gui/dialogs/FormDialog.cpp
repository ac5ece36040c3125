/*
 * Builds a modal form from a template, stacked from top to bottom: radios, check box, fields,
 * buttons. The constructor keeps pointers to the input widgets, and Current reads the answers back
 * from them, so nothing is stored between typing and reading. OK passes those values to the
 * caller's check and ends with IDOK only when it agrees, while the cancel button goes through
 * reject.
 */
#include "FormDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "DialogFrame.h"
#include "Types.h"

namespace kal::gui {

namespace {
QWidget* BuildPage(const FormPage& page, std::vector<QLineEdit*>& edits) {
    auto* widget = new QWidget;
    auto* form = new QFormLayout(widget);
    for (const FormField& f : page.fields) {
        auto* edit = new QLineEdit(f.text);
        edit->setMinimumWidth(80);
        form->addRow(f.label, edit);
        // Edits are appended in build order, page after page: with pages of 2 and 3 fields, the
        // second page's texts are entries 2 to 4 of Values::texts.
        edits.push_back(edit);
    }
    return widget;
}
}  // namespace

FormDialog::FormDialog(const FormTemplate& t, Accept onOk, QWidget* parent) : QDialog(parent), m_onOk(std::move(onOk)) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(UiFont());
    setWindowTitle(t.caption);
    auto* layout = new QVBoxLayout(this);

    if (!t.radios.empty()) {
        m_radios = new QButtonGroup(this);
        for (int i = 0; i < static_cast<int>(t.radios.size()); ++i) {
            auto* radio = new QRadioButton(t.radios[static_cast<std::size_t>(i)]);
            radio->setChecked(i == t.radioIndex);
            // The loop index becomes the button id, so checkedId later gives the position in
            // t.radios.
            m_radios->addButton(radio, i);
            layout->addWidget(radio);
        }
    }
    if (!t.checkLabel.isEmpty()) {
        m_check = new QCheckBox(t.checkLabel);
        m_check->setChecked(t.checked);
        layout->addWidget(m_check);
    }
    // Only a single page without a title goes in bare; one titled page still gets a tab.
    if (t.pages.size() == 1 && t.pages.front().title.isEmpty()) {
        layout->addWidget(BuildPage(t.pages.front(), m_edits));
    } else {
        auto* tabs = new QTabWidget;
        for (const FormPage& page : t.pages) tabs->addTab(BuildPage(page, m_edits), page.title);
        layout->addWidget(tabs);
    }

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &FormDialog::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &FormDialog::reject);
    layout->addWidget(buttons);
    // The dialog keeps the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

FormDialog::Values FormDialog::Current() const {
    Values v;
    for (const QLineEdit* e : m_edits) v.texts.push_back(e->text().toStdString());
    // checkedId is -1 when no radio is checked, which is reported as 0, the same as the first
    // radio.
    v.radioIndex = m_radios ? std::max(0, m_radios->checkedId()) : 0;
    v.checked = m_check && m_check->isChecked();
    return v;
}

void FormDialog::OnOk() {
    // Without a check, OK is accepted at once. A false answer skips done, so exec keeps running
    // and the texts stay as typed.
    if (!m_onOk || m_onOk(Current())) done(IDOK);
}

int FormDialog::Run() {
    const int answer = exec();
    return answer == IDOK ? IDOK : IDCANCEL;
}

void FormDialog::reject() { done(IDCANCEL); }

}  // namespace kal::gui
