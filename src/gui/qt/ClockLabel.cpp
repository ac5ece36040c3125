/*
 * Paints clock texts from glyphs and widths cached for the current font, and leaves other texts to
 * QLabel. Prepare fills the cache at the first paint that needs it and again after changeEvent has
 * seen a font change; paintEvent first measures the text through Slot, then draws it glyph by
 * glyph.
 */
#include "ClockLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

namespace kal::gui {

ClockLabel::ClockLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Its own background: what lies below it need not be painted again each second.
    setAutoFillBackground(true);
}

// The results index m_glyphs and m_advance, so they must match the order of kChars in Prepare: '7'
// gives 7, ':' gives 10.
int ClockLabel::Slot(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u == u':') return 10;
    if (u == u'*') return 11;
    return -1;
}

void ClockLabel::Prepare() {
    static constexpr char16_t kChars[kSlots] = {u'0', u'1', u'2', u'3', u'4', u'5',
                                               u'6', u'7', u'8', u'9', u':', u'*'};
    const QFontMetricsF metrics(font());
    for (int i = 0; i < kSlots; ++i) {
        const QString one(QChar(kChars[i]));
        m_glyphs[static_cast<std::size_t>(i)] = QStaticText(one);
        m_glyphs[static_cast<std::size_t>(i)].setTextFormat(Qt::PlainText);
        // Prepared with the font the painter gets later; a different one would force a new layout
        // while drawing.
        m_glyphs[static_cast<std::size_t>(i)].prepare(QTransform(), font());
        m_advance[static_cast<std::size_t>(i)] = metrics.horizontalAdvance(one);
    }
    m_height = metrics.height();
    m_prepared = true;
}

void ClockLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) m_prepared = false;
    QLabel::changeEvent(event);
}

void ClockLabel::paintEvent(QPaintEvent* event) {
    const QString shown = text();
    qreal width = 0;
    if (!m_prepared) Prepare();
    for (const QChar c : shown) {
        const int slot = Slot(c);
        if (slot < 0) {
            // One foreign character sends the whole text to QLabel, before a QPainter is open on
            // this widget.
            QLabel::paintEvent(event);
            return;
        }
        width += m_advance[static_cast<std::size_t>(slot)];
    }
    QPainter painter(this);
    const QRect inner = contentsRect();
    // contentsRect lies inside the frame, so a repaint confined to it cannot touch the frame.
    if (!inner.contains(event->rect())) drawFrame(&painter);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    // Centred as the label centres its text.
    qreal x = inner.left() + (inner.width() - width) / 2;
    const qreal y = inner.top() + (inner.height() - m_height) / 2;
    for (const QChar c : shown) {
        const auto slot = static_cast<std::size_t>(Slot(c));
        painter.drawStaticText(QPointF(x, y), m_glyphs[slot]);
        x += m_advance[slot];
    }
}

}  // namespace kal::gui
