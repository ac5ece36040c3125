// The clock label of the main window. It changes every second while the window
// shows, and that repaint is most of what an idle tick costs: the characters
// of a clock (digits, ':' and '*') are laid out once each and kept, so a new
// time is drawn without shaping the text again, and the sunken frame is drawn
// only when the repaint reaches it. Any other text is drawn as a plain label.
#pragma once

#include <QLabel>
#include <QStaticText>
#include <array>

namespace kal::gui {

class ClockLabel : public QLabel {
public:
    explicit ClockLabel(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The slot of a clock character, or -1.
    static int Slot(QChar c);
    void Prepare();

    static constexpr int kSlots = 12;  // 0-9, ':', '*'
    std::array<QStaticText, kSlots> m_glyphs;
    std::array<qreal, kSlots> m_advance{};
    qreal m_height = 0;
    bool m_prepared = false;
};

}  // namespace kal::gui
