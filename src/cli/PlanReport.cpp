#include "PlanReport.h"

#include <filesystem>

#include "SettingsFile.h"

namespace kal::cli {

WheelWaits ReadWaitSettings(const std::string& settingsPath) {
    SettingsFile::Image image;
    if (!SettingsFile::Read(settingsPath, image)) return {};
    auto field = [&image](int offset) { return image.Has(offset) ? image.Int(offset) : 0; };
    return WheelWaits::FromSettings(field(SettingsFile::kWaitStartupSetting),
                                    field(SettingsFile::kWaitResumeSetting),
                                    field(SettingsFile::kWaitNormalSetting));
}

std::string SettingsPathBeside(const std::string& listPath) {
    return (std::filesystem::path(listPath).parent_path() / "settings.txt").string();
}

PlanReport BuildPlanReport(std::string_view data, const WheelWaits& fromSettings, int atSecond) {
    PlanReport report;
    report.atSecond = atSecond;
    report.run = PlanLinkRun(data);
    report.timed.waits = fromSettings;
    LoadTimed(data, atSecond, fromSettings, report.timed);
    // A run that ends the program, or that refuses the file, leaves it as it is.
    if (!report.run.overLimit && !report.run.endsWithQuit) report.rewritten = report.run.Rewritten();
    return report;
}

}  // namespace kal::cli
