// A program on the simulated machine: a temporary folder with settings.txt,
// the sim platform, a scripted view and the main window object.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KalvorethDlg.h"
#include "ScriptedView.h"
#include "SimPlatform.h"

namespace kal {

// A UTF-8 path as a path on every system (a plain string is read in the ANSI
// code page on Windows).
std::filesystem::path Utf8Path(const std::string& path);

// A temporary folder, removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

private:
    std::string path_;
};

// The 92 bytes of a settings file: offset -> value.
std::string SettingsBytes(const std::map<int, std::int32_t>& fields);

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest();

    // Writes settings.txt from the delivered defaults with `fields` changed.
    void WriteSettings(const std::map<int, std::int32_t>& fields = {});
    std::int32_t SettingAt(int offset) const;
    // Starts the program as the window framework would.
    void Start();
    // Writes the settings, starts at hh:mm:00 and runs the first tick.
    void StartAt(int hour, int minute, const std::map<int, std::int32_t>& fields = {});
    // Runs the 100 ms tick `n` times, the virtual clock advancing before each.
    void Tick(int n = 1);
    // Ticks until the local clock reads hh:mm:ss (at most one day ahead).
    void TickUntil(int hour, int minute, int second);
    void SetClock(int hour, int minute, int second) { sim.SetLocalTime(2026, 12, 15, hour, minute, second); }
    std::int32_t NeverSavedMark() { return static_cast<std::int32_t>(sim.FromLocal({2011, 1, 1, 0, 0, 0})); }
    std::vector<std::string> MessageTexts() const;

    TempDir dir;
    SimPlatform sim;
    ScriptedView view;
    std::unique_ptr<CKalvorethDlg> dlg;
};

}  // namespace kal
