/*
 * Steps an integer kept as text in a line edit. Arrow clicks and the edit's Up and Down keys all
 * end in Step, which reads the text afresh, so typed values count and no second copy of the number
 * can go stale.
 */
#include "SpinButtons.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace kal::gui {

SpinButtons::SpinButtons(QLineEdit* buddy, QWidget* parent)
    : QWidget(parent), m_buddy(buddy), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    for (QToolButton* b : {m_up, m_down}) {
        // A click leaves the keyboard focus where it was, so typing in the edit can go on.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setAutoRaise(false);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
    m_buddy->installEventFilter(this);
}

// Bounds may come in either order; the edit's text stays as it is until the next step.
void SpinButtons::SetRange(int lo, int hi) {
    m_lo = std::min(lo, hi);
    m_hi = std::max(lo, hi);
}

int SpinButtons::BuddyValue() const {
    bool ok = false;
    const int v = m_buddy->text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

void SpinButtons::Step(int delta) {
    if (m_beforeStep) m_beforeStep(BuddyValue(), delta);
    // The hook may have changed the edit: read it again.
    const int current = std::clamp(BuddyValue(), m_lo, m_hi);
    // With 0 to 59, a typed 75 was clamped to 59, so up gives 60 and wraps to 0, while down gives
    // 58.
    int next = current + delta;
    if (next > m_hi) next = m_lo;
    if (next < m_lo) next = m_hi;
    const QString text = QString::number(next);
    if (m_buddy->text() != text) m_buddy->setText(text);
}

void SpinButtons::resizeEvent(QResizeEvent*) {
    const int h = height();
    m_up->setGeometry(0, 0, width(), h / 2);
    // The lower button takes the odd pixel: height 21 splits into 10 and 11.
    m_down->setGeometry(0, h / 2, width(), h - h / 2);
}

bool SpinButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Step(key->key() == Qt::Key_Up ? +1 : -1);
            // Consumed here, so the edit itself never handles the key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kal::gui
