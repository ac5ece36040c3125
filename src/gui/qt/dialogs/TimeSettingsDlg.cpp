#include "TimeSettingsDlg.h"

#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <algorithm>

#include "ListTools.h"
#include "SpinButtons.h"

namespace kal::gui {

namespace {
using K = ControlKind;
using D = TimeSettingsDlg;

constexpr ControlTemplate kControls[] = {
    {IDOK, K::DefaultButton, "OK", 121, 7, 50, 14},
    {IDCANCEL, K::Button, "ｷｬﾝｾﾙ", 121, 24, 50, 14},
};
constexpr int kTabX = 7, kTabY = 7, kTabWidth = 110, kTabHeight = 45;

// Each page: 108 x 30 dialog units.
constexpr ControlTemplate kPageControls[] = {
    {D::IDC_HOUR, K::Edit, "", 5, 7, 37, 15},
    {D::IDC_HOUR_SPIN, K::Spin, "", 31, 13, 10, 14},
    {0, K::Text, "時", 46, 10, 8, 8},
    {D::IDC_MINUTE, K::Edit, "", 58, 7, 37, 15},
    {D::IDC_MINUTE_SPIN, K::Spin, "", 84, 13, 10, 14},
    {0, K::Text, "分", 98, 10, 8, 8},
};
constexpr int kPageWidth = 108, kPageHeight = 30;

QWidget* BuildPage(const DialogUnits& du, const std::string& hour, const std::string& minute) {
    auto* page = new QWidget;
    page->resize(du.Size(kPageWidth, kPageHeight));
    // A light page under transparent texts; the edits keep their own colours.
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(250, 250, 250));
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    AddControls(page, du, kPageControls);

    auto* hourEdit = ControlById<QLineEdit>(page, D::IDC_HOUR);
    auto* minuteEdit = ControlById<QLineEdit>(page, D::IDC_MINUTE);
    hourEdit->setText(QString::fromStdString(hour));
    minuteEdit->setText(QString::fromStdString(minute));
    auto* hourSpin = ControlById<SpinButtons>(page, D::IDC_HOUR_SPIN);
    auto* minuteSpin = ControlById<SpinButtons>(page, D::IDC_MINUTE_SPIN);
    hourSpin->SetRange(0, 23);
    minuteSpin->SetRange(0, 59);
    // The minute carries into the hour before it steps. An hour that is not a
    // valid hour is left as typed: OK reports it.
    minuteSpin->SetBeforeStep([hourEdit](int pos, int delta) {
        int value = 0;
        if (!listtools::DigitField(hourEdit->text().toStdString(), value) || value > 23) return;
        const int next = listtools::CarryHour(value, std::clamp(pos, 0, 59), delta);
        if (next != value) hourEdit->setText(QString::number(next));
    });
    return page;
}
}  // namespace

TimeSettingsDlg::TimeSettingsDlg(const TimeSettingsFields& initial, AcceptFn<TimeSettingsFields> onOk,
                                 QWidget* parent)
    : EditDialog(QStringLiteral("各種時間の設定"), 178, 61, kControls, parent), m_tabs(new QTabWidget(this)) {
    SetControlId(m_tabs, IDC_TABS);
    m_tabs->setGeometry(Units().Rect(kTabX, kTabY, kTabWidth, kTabHeight));
    m_tabs->addTab(BuildPage(Units(), initial.switchHour, initial.switchMinute), QStringLiteral("切替時刻"));
    m_tabs->addTab(BuildPage(Units(), initial.nonStartHour, initial.nonStartMinute), QStringLiteral("非起動時刻"));
    m_tabs->setCurrentIndex(kSwitchPage);
    SetCheck([this, onOk = std::move(onOk)] { return !onOk || onOk(Fields()); });
}

QWidget* TimeSettingsDlg::Page(int index) const { return m_tabs->widget(index); }

std::string TimeSettingsDlg::PageText(int page, int id) const {
    const auto* edit = ControlById<QLineEdit>(Page(page), id);
    return edit ? edit->text().toStdString() : std::string();
}

TimeSettingsFields TimeSettingsDlg::Fields() const {
    return {PageText(kSwitchPage, IDC_HOUR), PageText(kSwitchPage, IDC_MINUTE), PageText(kNonStartPage, IDC_HOUR),
            PageText(kNonStartPage, IDC_MINUTE)};
}

}  // namespace kal::gui
