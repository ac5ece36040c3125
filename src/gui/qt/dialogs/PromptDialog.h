// The two timed prompts of a coming power-off: the extend prompt ("延長しますか？",
// answering No by itself after 165 s) and the last notice ("終了します", going
// ahead by itself after 10 s). Both come to the foreground when they open.
#pragma once

#include <QDialog>
#include <QTimer>
#include <vector>

namespace kal::gui {

struct PromptTemplate {
    struct Button {
        const char* text;
        int answer;
        int x, y, width, height;  // dialog units
        bool isDefault;
    };
    int width, height;  // client area, dialog units
    const char* text;
    int textX, textY, textWidth, textHeight;
    std::vector<Button> buttons;
    int timeoutMs;
    int timeoutAnswer;
};

PromptTemplate ContinuePrompt();  // IDYES, IDNO; Escape IDCANCEL
PromptTemplate QuitPrompt();      // IDOK, IDCANCEL; Escape IDCANCEL

class PromptDialog : public QDialog {
public:
    PromptDialog(const PromptTemplate& t, const QString& caption, QWidget* parent = nullptr);
    // Runs the prompt modally; returns the answer.
    int Run();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    QTimer m_timer;
};

}  // namespace kal::gui
