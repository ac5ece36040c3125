// The program's UI font and the dialog-unit grid that places every control.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace kal::gui {

// IPAPGothic 9 pt: the proportional face of the IPA Gothic fonts. The family is
// named explicitly because the default fallback for Japanese is the monospaced one.
QFont UiFont();

// Dialog units of a font: x px = du * avgCharWidth / 4, y px = du * charHeight / 8,
// each rounded to the nearest pixel.
struct DialogUnits {
    int avgCharWidth = 6;
    int charHeight = 12;

    static DialogUnits Of(const QFont& font);
    int X(int du) const;
    int Y(int du) const;
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const;
};

}  // namespace kal::gui
