/*
 * Builds a dialog's fixed frame and its child controls from sizes in dialog units. SetUpDialog
 * comes first, since AddText and AddButton place controls with the DialogUnits it returns; the
 * dialog, as Qt parent, deletes them.
 */
#include "DialogFrame.h"

#include <QLabel>
#include <QPushButton>

namespace kal::gui {

DialogUnits SetUpDialog(QDialog* dlg, const QString& caption, int width, int height) {
    dlg->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
    // Set before the units are measured, because they derive from this font.
    dlg->setFont(UiFont());
    dlg->setWindowTitle(caption);
    const DialogUnits du = DialogUnits::Of(dlg->font());
    dlg->setFixedSize(du.Size(width, height));
    return du;
}

QLabel* AddText(QDialog* dlg, const DialogUnits& du, const QString& text, int x, int y, int width, int height) {
    auto* label = new QLabel(text, dlg);
    // Otherwise Qt would guess the format and could render text that looks like markup.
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

}  // namespace kal::gui
