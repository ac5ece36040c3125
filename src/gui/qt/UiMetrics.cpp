#include "UiMetrics.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cmath>

namespace kal::gui {

namespace {
// a * b / c rounded half away from zero, for the non-negative values used here.
int MulDivRound(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    const long long q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
    return static_cast<int>(q);
}
}  // namespace

QFont UiFont() {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

DialogUnits DialogUnits::Of(const QFont& font) {
    const QFontMetrics fm(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogUnits du;
    du.avgCharWidth = std::max(1, static_cast<int>(std::lround(fm.horizontalAdvance(alphabet) / 52.0)));
    du.charHeight = std::max(1, fm.height());
    return du;
}

int DialogUnits::X(int du) const { return MulDivRound(du, avgCharWidth, 4); }
int DialogUnits::Y(int du) const { return MulDivRound(du, charHeight, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    // Position and extent are converted separately, as a dialog template's are.
    return {X(x), Y(y), X(width), Y(height)};
}

QSize DialogUnits::Size(int width, int height) const { return {X(width), Y(height)}; }

}  // namespace kal::gui
