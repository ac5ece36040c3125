#include "DialogFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "SpinButtons.h"

namespace kal::gui {

namespace {
QString IdName(int id) { return QStringLiteral("ctl%1").arg(id); }
}  // namespace

DialogUnits SetUpDialog(QDialog* dlg, const QString& caption, int width, int height) {
    dlg->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
    dlg->setFont(UiFont());
    dlg->setWindowTitle(caption);
    const DialogUnits du = DialogUnits::Of(dlg->font());
    dlg->setFixedSize(du.Size(width, height));
    return du;
}

QLabel* AddText(QDialog* dlg, const DialogUnits& du, const QString& text, int x, int y, int width, int height) {
    auto* label = new QLabel(text, dlg);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(du.Rect(x, y, width, height));
    return label;
}

QPushButton* AddButton(QDialog* dlg, const DialogUnits& du, const QString& text, int x, int y, int width,
                       int height) {
    auto* button = new QPushButton(text, dlg);
    button->setGeometry(du.Rect(x, y, width, height));
    return button;
}

void BringToFront(QWidget* w) {
    w->raise();
    w->activateWindow();
}

void AddControls(QWidget* parent, const DialogUnits& du, std::span<const ControlTemplate> controls) {
    QLineEdit* lastEdit = nullptr;
    for (const ControlTemplate& t : controls) {
        const QString text = QString::fromUtf8(t.text);
        QWidget* w = nullptr;
        switch (t.kind) {
        case ControlKind::Text: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            w = label;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(text, parent);
            if (t.maxLength > 0) edit->setMaxLength(t.maxLength);
            lastEdit = edit;
            w = edit;
            break;
        }
        case ControlKind::Spin: {
            if (!lastEdit) continue;  // a spin needs an edit before it
            auto* spin = new SpinButtons(lastEdit, parent);
            const QRect e = lastEdit->geometry();
            const int width = du.X(t.width);
            spin->setGeometry(e.right() + 1 - width, e.top(), width, e.height());
            lastEdit->resize(e.width() - width, e.height());
            if (t.id != 0) SetControlId(spin, t.id);
            continue;
        }
        case ControlKind::Radio:
            w = new QRadioButton(text, parent);
            break;
        case ControlKind::Check:
            w = new QCheckBox(text, parent);
            break;
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            auto* button = new QPushButton(text, parent);
            button->setDefault(t.kind == ControlKind::DefaultButton);
            w = button;
            break;
        }
        }
        w->setGeometry(du.Rect(t.x, t.y, t.width, t.height));
        if (t.id != 0) SetControlId(w, t.id);
    }
}

void SetControlId(QWidget* w, int id) { w->setObjectName(IdName(id)); }

QWidget* ControlById(const QWidget* parent, int id) {
    return parent->findChild<QWidget*>(IdName(id), Qt::FindDirectChildrenOnly);
}

}  // namespace kal::gui
