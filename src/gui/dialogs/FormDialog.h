// A small modal form: labelled edits (on one page or on tabs), optional radio
// buttons and check box, and OK / ｷｬﾝｾﾙ. OK hands the texts to the caller's
// check, which keeps the form open by answering false.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace kal::gui {

struct FormField {
    QString label;
    QString text;
};

struct FormPage {
    QString title;  // tab title; empty for a form without tabs
    std::vector<FormField> fields;
};

struct FormTemplate {
    QString caption;
    std::vector<FormPage> pages;
    std::vector<QString> radios;  // one exclusive group above the fields, if any
    int radioIndex = 0;
    QString checkLabel;           // a check box below the radios, if any
    bool checked = false;
};

class FormDialog : public QDialog {
public:
    struct Values {
        std::vector<std::string> texts;  // every field, page after page
        int radioIndex = 0;
        bool checked = false;
    };
    using Accept = std::function<bool(const Values&)>;

    FormDialog(const FormTemplate& t, Accept onOk, QWidget* parent = nullptr);
    // IDOK or IDCANCEL.
    int Run();
    Values Current() const;

protected:
    void reject() override;

private:
    void OnOk();
    Accept m_onOk;
    std::vector<QLineEdit*> m_edits;
    QButtonGroup* m_radios = nullptr;
    QCheckBox* m_check = nullptr;
};

}  // namespace kal::gui
