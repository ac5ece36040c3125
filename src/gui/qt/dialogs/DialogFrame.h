// What the small dialogs share: the font, a fixed client size from the template's
// dialog units, a title bar with only a close button, and controls placed in
// dialog units.
#pragma once

#include <QDialog>
#include <QString>
#include <span>

#include "UiMetrics.h"

class QLabel;
class QPushButton;

namespace kal::gui {

// Sets up `dlg` with a client area of width x height dialog units; returns its units.
DialogUnits SetUpDialog(QDialog* dlg, const QString& caption, int width, int height);
QLabel* AddText(QDialog* dlg, const DialogUnits& du, const QString& text, int x, int y, int width, int height);
QPushButton* AddButton(QDialog* dlg, const DialogUnits& du, const QString& text, int x, int y, int width,
                       int height);
void BringToFront(QWidget* w);

// One control of a dialog template, placed in dialog units.
enum class ControlKind {
    Text,           // a static text
    Edit,           // a bordered edit that scrolls sideways
    Spin,           // up/down arrows inside the right end of the edit before it, which gives up that room
    Radio,          // the radios of one parent form one exclusive group
    Check,
    Button,
    DefaultButton,
};
struct ControlTemplate {
    int id;  // 0: a static that nothing addresses
    ControlKind kind;
    const char* text;
    int x, y, width, height;
    int maxLength = 0;  // edits: the most characters it takes; 0 for no limit
};

// Creates the controls on `parent` in table order, which is also their tab order.
// A control with an id is found again by ControlById.
void AddControls(QWidget* parent, const DialogUnits& du, std::span<const ControlTemplate> controls);
// Marks `w` as the control `id` of its parent.
void SetControlId(QWidget* w, int id);
// The control with `id` among the direct children of `parent`; null when there is none.
QWidget* ControlById(const QWidget* parent, int id);
template <class W>
W* ControlById(const QWidget* parent, int id) {
    return dynamic_cast<W*>(ControlById(parent, id));
}

}  // namespace kal::gui
