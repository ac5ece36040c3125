#include "PlanReport.h"

#include "SettingsFile.h"

namespace kal::cli {

namespace {
#ifdef _WIN32
constexpr const char* kSeparators = "/\\:";
#else
constexpr const char* kSeparators = "/";
#endif
}  // namespace

WheelWaits ReadWaitSettings(const std::string& settingsPath) {
    SettingsFile::Image image;
    if (!SettingsFile::Read(settingsPath, image)) return {};
    auto field = [&image](int offset) { return image.Has(offset) ? image.Int(offset) : 0; };
    return WheelWaits::FromSettings(field(SettingsFile::kWaitStartupSetting),
                                    field(SettingsFile::kWaitResumeSetting),
                                    field(SettingsFile::kWaitNormalSetting));
}

std::string SettingsPathBeside(const std::string& listPath) {
    // Paths are UTF-8; a plain string would be read in the ANSI code page on Windows.
    const std::size_t cut = listPath.find_last_of(kSeparators);
    return cut == std::string::npos ? std::string("settings.txt") : listPath.substr(0, cut + 1) + "settings.txt";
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
