/*
 * Runs the program under test against real files in a temporary folder and a simulated machine.
 * The constructor builds the dialog on the sim and the view and gives it an empty list and a valid
 * desktop shortcut. A test then sets the clock and writes its settings before Start, and Tick
 * drives the program by advancing the clock and calling the timer handler.
 */
#include "Fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace kal {

TempDir::TempDir() {
    // A fresh folder of our own (create_directory is false for one that exists).
    std::random_device random;
    // A name already taken leaves path_ empty, and the next round draws another number.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const auto dir = std::filesystem::temp_directory_path() / ("kaltest-" + std::to_string(random()));
        if (std::filesystem::create_directory(dir)) {
            const std::u8string text = dir.u8string();
            path_.assign(text.begin(), text.end());
        }
    }
    // With an empty path_, File would name files in the root folder.
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    // With the error code remove_all reports failure instead of throwing, which in a destructor
    // would end the test run.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path Utf8Path(const std::string& path) { return std::u8string(path.begin(), path.end()); }

void TempDir::Write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps the settings bytes and the \r\n of lists unchanged. The temporary stream
    // closes at the end of the statement, so the file is complete for the next reader.
    std::ofstream(Utf8Path(File(name)), std::ios::binary) << bytes;
}

std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(Utf8Path(File(name)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(Utf8Path(File(name))); }

std::string SettingsBytes(const std::map<int, std::int32_t>& fields) {
    std::string bytes(92, '\0');
    // Values are stored low byte first: 10000 is 0x2710 and becomes 10 27 00 00. Offsets may not
    // exceed 88, as the index is unchecked; fields not given stay zero.
    for (const auto& [offset, value] : fields)
        for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(offset + i)] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
    return bytes;
}

ProgramTest::ProgramTest() {
    dlg = std::make_unique<CKalvorethDlg>(sim, view);
    dlg->m_strDataDir = dir.path();
    dir.Write("link_path.txt", "");
    sim.shortcutTargets["/sim/Desktop/Kalvoreth.desktop"] = sim.modulePath;  // the user's desktop shortcut
}

// Each call rebuilds all 23 fields from the defaults, so changes from an earlier call are lost.
void ProgramTest::WriteSettings(const std::map<int, std::int32_t>& fields) {
    std::map<int, std::int32_t> all{{0, 0},  {4, 0},  {8, 0},  {12, 0},    {16, 0},    {20, 1},    {24, 0},
                                    {28, NeverSavedMark()},     {32, 0},    {36, 0},    {40, 12},   {44, 0},
                                    {48, 5}, {52, 0}, {56, 0},  {60, 0},    {64, 0},    {68, 10000}, {72, 10000},
                                    {76, 10}, {80, 1}, {84, 0}, {88, 0}};
    for (const auto& [k, v] : fields) all[k] = v;
    dir.Write("settings.txt", SettingsBytes(all));
}

std::int32_t ProgramTest::SettingAt(int offset) const {
    const std::string b = dir.Read("settings.txt");
    std::uint32_t v = 0;
    // Reads from the high byte down, undoing SettingsBytes. The unsigned cast stops bytes of 0x80
    // and above from spreading their sign, and at() throws if the file is missing or short.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b.at(static_cast<std::size_t>(offset + i)));
    return static_cast<std::int32_t>(v);
}

void ProgramTest::Start() { dlg->OnInitDialog(); }

void ProgramTest::StartAt(int hour, int minute, const std::map<int, std::int32_t>& fields) {
    SetClock(hour, minute, 0);
    WriteSettings(fields);
    Start();
    Tick();
}

void ProgramTest::Tick(int n) {
    for (int i = 0; i < n; ++i) {
        sim.Advance(100);
        // Asked on every round because a tick may stop the timer; the clock moves on regardless.
        if (view.timerRunning) dlg->OnTimer();
    }
}

void ProgramTest::TickUntil(int hour, int minute, int second) {
    // 864000 ticks of 100 ms make one day. The second must match exactly, so if a wait inside a
    // tick jumps over it, the loop runs on towards the next day.
    for (int i = 0; i < 864000; ++i) {
        const LocalTime lt = sim.ToLocal(sim.Now());
        if (lt.hour == hour && lt.minute == minute && lt.second == second) return;
        Tick();
    }
    FAIL() << "clock never reached the time";
}

std::vector<std::string> ProgramTest::MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : view.messages) out.push_back(m.text);
    return out;
}

}  // namespace kal
