// The power-off at the deadline as logind sees it: the program's logic over
// the Linux platform (on a virtual clock, so that the deadline second comes
// at once) asks the mocked logind of with-logind-mock.sh. Whatever the
// number of ticks in the deadline second, exactly one power request
// arrives, and a refused hibernation never turns into a shutdown.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Fixture.h"
#include "LinuxPlatform.h"

namespace kal {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kMock = "org.freedesktop.DBus.Mock";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

GVariant* MockCall(const char* method, GVariant* args) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (bus == nullptr) {
        ADD_FAILURE() << "no system bus: run me through with-logind-mock.sh";
        return nullptr;
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kLogind, kPath, kMock, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    g_object_unref(bus);
    if (reply == nullptr) {
        ADD_FAILURE() << method << ": " << error->message;
        g_error_free(error);
    }
    return reply;
}

std::size_t CallCount(const char* method) {
    GVariant* reply = MockCall("GetMethodCalls", g_variant_new("(s)", method));
    if (reply == nullptr) {
        return 0;
    }
    GVariant* calls = g_variant_get_child_value(reply, 0);
    const std::size_t n = g_variant_n_children(calls);
    g_variant_unref(calls);
    g_variant_unref(reply);
    return n;
}

void RefuseHibernation() {
    GVariant* reply = MockCall(
        "AddMethod", g_variant_new("(sssss)", kManager, "Hibernate", "b", "",
                                   "raise dbus.exceptions.DBusException('no swap', "
                                   "name='org.freedesktop.login1.SleepVerbNotSupported')"));
    if (reply != nullptr) {
        g_variant_unref(reply);
    }
}

// The Linux platform with a clock that moves only when the program waits or
// the test ticks.
class ClockedLinux : public LinuxPlatform {
public:
    Time Now() override { return now_ + static_cast<Time>(elapsedMs_ / 1000); }
    std::uint64_t UptimeMs() override { return 3600000 + elapsedMs_; }
    void Sleep(int ms) override { elapsedMs_ += ms > 0 ? static_cast<std::uint64_t>(ms) : 0; }
    void WaitUntil(Time t) override {
        while (Now() < t) elapsedMs_ += 1000;
    }
    void SetLocal(int hour, int minute, int second) {
        LocalTime today = ToLocal(LinuxPlatform::Now());
        today.hour = hour;
        today.minute = minute;
        today.second = second;
        now_ = FromLocal(today);
        elapsedMs_ = 0;
    }
    void Advance(int ms) { elapsedMs_ += static_cast<std::uint64_t>(ms); }

private:
    Time now_ = 0;
    std::uint64_t elapsedMs_ = 0;
};

class PowerOffTest : public ::testing::Test {
protected:
    PowerOffTest() : dlg(platform, view) { dlg.m_strDataDir = dir.path(); }
    ~PowerOffTest() override { dlg.OnDestroy(); }

    // Armed for 23:00 from 22:00 with the saved choice `mode` (0
    // hibernation, 1 shutdown), then the one-time choice `oneTime` (an
    // ID_*_MODE command with Ctrl, or 0). In LINK mode and registered to
    // start with the PC, so that the program goes on after a hibernation
    // (here: a refused one).
    void StartArmed(int mode, int oneTime) {
        platform.SetLocal(22, 0, 0);
        std::map<int, std::int32_t> all{{0, 0},  {4, 0},  {8, 0},   {12, 0},  {16, 0},    {20, 1},
                                        {24, 0}, {28, 0}, {32, 0},  {36, 0},  {40, 12},   {44, 0},
                                        {48, 5}, {52, 0}, {56, 0},  {60, 0},  {64, 0},    {68, 10000},
                                        {72, 10000}, {76, 10}, {80, mode}, {84, 0}, {88, 0}};
        all[28] = static_cast<std::int32_t>(platform.FromLocal({2011, 1, 1, 0, 0, 0}));
        // The user's desktop entry of the program, as registration needs it.
        setenv("HOME", dir.File("home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        const std::string program = platform.ModulePath();
        const std::string name = program.substr(program.rfind('/') + 1);
        std::filesystem::create_directories(dir.File("home/Desktop"));
        dir.Write("home/Desktop/" + name + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=T\nExec=" + program + "\n");
        all[SettingsFile::kLinkMode] = 1;
        all[SettingsFile::kStartupRegistered] = 1;
        view.checks[IDC_STARTUP] = true;
        dir.Write("settings.txt", SettingsBytes(all));
        dir.Write("link_path.txt", "");
        dlg.OnInitDialog();
        Tick(1);
        view.texts[IDC_HOUR_EDIT] = "23";
        view.texts[IDC_MINUTE_EDIT] = "0";
        view.radio = 1;
        dlg.OnSet(false);
        if (oneTime != 0) {
            view.ctrl = true;
            dlg.OnCommand(oneTime);
            view.ctrl = false;
        }
    }
    void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            platform.Advance(100);
            if (view.timerRunning) dlg.OnTimer();
        }
    }
    // Ticks through the deadline second and a little after it.
    void TickThroughTheDeadline() {
        while (platform.ToLocal(platform.Now()).hour != 23) Tick(1);
        Tick(30);
    }

    TempDir dir;
    ClockedLinux platform;
    ScriptedView view;
    CKalvorethDlg dlg;
};

TEST_F(PowerOffTest, ASavedShutdownAsksOnce) {
    StartArmed(1, 0);
    TickThroughTheDeadline();
    EXPECT_EQ(CallCount("PowerOff"), 1u);
    EXPECT_EQ(CallCount("Hibernate"), 0u);
}

TEST_F(PowerOffTest, ARefusedSavedHibernationAsksOnceAndNeverShutsDown) {
    RefuseHibernation();
    StartArmed(0, 0);
    TickThroughTheDeadline();
    EXPECT_EQ(CallCount("Hibernate"), 1u);
    EXPECT_EQ(CallCount("PowerOff"), 0u);
    EXPECT_FALSE(view.ended);
}

TEST_F(PowerOffTest, ARefusedOneTimeHibernationNeverBecomesTheSavedShutdown) {
    RefuseHibernation();
    StartArmed(1, ID_HIBERNATE_MODE);
    TickThroughTheDeadline();
    EXPECT_EQ(CallCount("Hibernate"), 1u);
    EXPECT_EQ(CallCount("PowerOff"), 0u);
}

}  // namespace
}  // namespace kal
