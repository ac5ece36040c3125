#include "Icons.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <algorithm>

#include "Types.h"

namespace kal::gui {

QPixmap DrawIcon(int iconId, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // A dark round tile keeps the symbol readable on light and dark panels.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.22, s * 0.22);

    // The power symbol: a ring open at the top, crossed by a bar.
    QPen pen(Qt::white, std::max<qreal>(1.5, s * 0.11), Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF ring(s * 0.24, s * 0.27, s * 0.52, s * 0.52);
    p.drawArc(ring, (90 + 40) * 16, (360 - 80) * 16);
    p.drawLine(QPointF(s * 0.5, s * 0.17), QPointF(s * 0.5, s * 0.50));

    if (iconId == IDI_QUIT_MARK) {
        // A red disc with a white rim in the lower right corner.
        const qreal d = s * 0.46;
        const QRectF badge(s - d - 0.5, s - d - 0.5, d, d);
        p.setPen(QPen(Qt::white, std::max<qreal>(1.0, s * 0.06)));
        p.setBrush(QColor(0xe0, 0x20, 0x20));
        p.drawEllipse(badge);
        p.setPen(QPen(Qt::white, std::max<qreal>(1.2, s * 0.08), Qt::SolidLine, Qt::RoundCap));
        const QPointF c = badge.center();
        p.drawLine(QPointF(c.x() - d * 0.22, c.y()), QPointF(c.x() + d * 0.22, c.y()));
    }
    return pixmap;
}

QIcon MakeIcon(int iconId) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(DrawIcon(iconId, size));
    return icon;
}

}  // namespace kal::gui
