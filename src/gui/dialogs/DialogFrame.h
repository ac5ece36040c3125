// What the small dialogs share: the font, a fixed client size from the template's
// dialog units, a title bar with only a close button, and controls placed in
// dialog units.
#pragma once

#include <QDialog>
#include <QString>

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

}  // namespace kal::gui
