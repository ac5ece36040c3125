// The program's two icons, drawn at start: 128 a power symbol, 129 the same
// with a red mark (a start with the PC while the list holds a QUIT line).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace kal::gui {

QPixmap DrawIcon(int iconId, int size);
// The icon in the sizes a tray, a title bar and a dialog ask for. Unknown ids give 128.
QIcon MakeIcon(int iconId);

}  // namespace kal::gui
