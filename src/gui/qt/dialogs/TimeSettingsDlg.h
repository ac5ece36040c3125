// "各種時間の設定": the switch time and the non-start time, each on its own tab
// page with an hour and a minute edit and their spin arrows.
#pragma once

#include "EditDialog.h"
#include "View.h"

class QTabWidget;

namespace kal::gui {

class TimeSettingsDlg : public EditDialog {
public:
    enum : int {
        IDC_TABS = 1015,
        // on each page
        IDC_HOUR = 1006,
        IDC_MINUTE = 1007,
        IDC_HOUR_SPIN = 1008,
        IDC_MINUTE_SPIN = 1009,
    };
    enum : int { kSwitchPage = 0, kNonStartPage = 1 };

    TimeSettingsDlg(const TimeSettingsFields& initial, AcceptFn<TimeSettingsFields> onOk, QWidget* parent = nullptr);
    TimeSettingsFields Fields() const;
    QWidget* Page(int index) const;

private:
    std::string PageText(int page, int id) const;
    QTabWidget* m_tabs;
};

}  // namespace kal::gui
