#include "PromptDialog.h"

#include <QLabel>
#include <QPushButton>

#include "DialogFrame.h"
#include "Types.h"

namespace kal::gui {

PromptTemplate ContinuePrompt() {
    return {182, 55, "終了まであと3分を切りました。延長しますか？", 24, 12, 140, 8,
            {{"はい", IDYES, 36, 32, 50, 14, true}, {"いいえ", IDNO, 96, 32, 50, 14, false}},
            165000, IDNO};
}

PromptTemplate QuitPrompt() {
    return {125, 55, "終了します", 12, 15, 90, 8,
            {{"OK", IDOK, 18, 34, 50, 14, true}, {"ｷｬﾝｾﾙ", IDCANCEL, 68, 34, 50, 14, false}},
            10000, IDOK};
}

PromptDialog::PromptDialog(const PromptTemplate& t, const QString& caption, QWidget* parent) : QDialog(parent) {
    const DialogUnits du = SetUpDialog(this, caption, t.width, t.height);
    AddText(this, du, QString::fromUtf8(t.text), t.textX, t.textY, t.textWidth, t.textHeight);
    for (const PromptTemplate::Button& b : t.buttons) {
        QPushButton* button = AddButton(this, du, QString::fromUtf8(b.text), b.x, b.y, b.width, b.height);
        button->setDefault(b.isDefault);
        const int answer = b.answer;
        connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    }
    m_timer.setSingleShot(true);
    m_timer.setInterval(t.timeoutMs);
    const int timeoutAnswer = t.timeoutAnswer;
    connect(&m_timer, &QTimer::timeout, this, [this, timeoutAnswer] { done(timeoutAnswer); });
}

int PromptDialog::Run() {
    const int answer = exec();
    m_timer.stop();
    // 0: the run was ended from outside (the program is closing); nothing goes ahead.
    return answer == 0 ? IDCANCEL : answer;
}

void PromptDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    BringToFront(this);
    if (!m_timer.isActive()) m_timer.start();
}

// Escape and the close button.
void PromptDialog::reject() { done(IDCANCEL); }

}  // namespace kal::gui
