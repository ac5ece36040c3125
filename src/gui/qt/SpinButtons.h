// A pair of small up/down arrow buttons that step the integer in their edit.
// The value wraps at the ends of the range; the edit's Up/Down keys step too.
#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace kal::gui {

class SpinButtons : public QWidget {
public:
    SpinButtons(QLineEdit* buddy, QWidget* parent);

    void SetRange(int lo, int hi);
    // Called before each step with the edit's current integer and the step.
    void SetBeforeStep(std::function<void(int pos, int delta)> hook) { m_beforeStep = std::move(hook); }
    // +1 up, -1 down.
    void Step(int delta);
    // The integer in the edit; 0 when it holds none.
    int BuddyValue() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_lo = 0;
    int m_hi = 100;
    std::function<void(int, int)> m_beforeStep;
};

}  // namespace kal::gui
