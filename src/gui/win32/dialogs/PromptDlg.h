// The extend prompt (template 131) and the quit notice (template 138): a
// caption set by the caller, the exclamation sound, the foreground, and an
// answer of their own when left alone.
#pragma once

#include "ModalDialog.h"

namespace kal::win32 {

class PromptDlg : public ModalDialog {
public:
    // "終了まであと3分を切りました。延長しますか？": はい / いいえ, いいえ after 165 s.
    static PromptDlg Continue(const std::string& caption) { return {IDD_CONTINUE, caption, 165000, IDNO}; }
    // "終了します": OK / ｷｬﾝｾﾙ, OK after 10 s.
    static PromptDlg Quit(const std::string& caption) { return {IDD_QUIT, caption, 10000, IDOK}; }

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) override;

private:
    PromptDlg(int templateId, std::string caption, unsigned timeoutMs, int timeoutAnswer)
        : ModalDialog(templateId), m_caption(std::move(caption)), m_timeoutMs(timeoutMs),
          m_timeoutAnswer(timeoutAnswer) {}
    void Answer(int result);

    std::string m_caption;
    unsigned m_timeoutMs;
    int m_timeoutAnswer;
};

}  // namespace kal::win32
