// The time settings (template 134): a tab control with the switch-time page
// and the non-start-time page.
#pragma once

#include "ModalDialog.h"
#include "TimePage.h"

namespace kal::win32 {

class TimeSettingsDlg : public ModalDialog {
public:
    TimeSettingsDlg(const TimeSettingsFields& initial, const AcceptFn<TimeSettingsFields>& onOk)
        : ModalDialog(IDD_TIME_SETTINGS), m_initial(initial), m_onOk(onOk) {}

protected:
    bool OnInit() override;
    bool Accept() override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) override;

private:
    void ShowSelectedPage();

    TimeSettingsFields m_initial;
    const AcceptFn<TimeSettingsFields>& m_onOk;
    TimePage m_switchPage;
    TimePage m_nonStartPage;
};

}  // namespace kal::win32
