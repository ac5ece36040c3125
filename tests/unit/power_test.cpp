// Shutdown and hibernation at the deadline, the one-time choice, and what
// the program does after a resume.
#include "Fixture.h"

namespace kal {
namespace {

using S = SettingsFile;

class PowerTest : public ProgramTest {
protected:
    void StartArmed(std::map<int, std::int32_t> fields) {
        SetClock(22, 0, 0);
        WriteSettings(fields);
        Start();
        Tick();
        view.texts[IDC_HOUR_EDIT] = "23";
        view.texts[IDC_MINUTE_EDIT] = "0";
        view.radio = 1;
        dlg->OnSet(false);
    }
};

TEST_F(PowerTest, OneTimeShutdownOverSavedHibernation) {
    StartArmed({{S::kShutdownMode, 0}});
    EXPECT_EQ(view.texts[IDC_SET], "SET#");
    view.ctrl = true;
    dlg->OnCommand(ID_SHUTDOWN_MODE);
    view.ctrl = false;
    EXPECT_EQ(view.texts[IDC_SET], "SET-");
    EXPECT_EQ(SettingAt(S::kShutdownMode), 0);  // a one-time choice is not saved
    TickUntil(23, 0, 0);
    EXPECT_EQ(sim.shutdownRequests, 1);
    EXPECT_EQ(sim.hibernations, 0);
    EXPECT_GE(sim.privilegeRequests, 1);
}

TEST_F(PowerTest, OneTimeHibernationIsUndoneAfterTheResume) {
    StartArmed({{S::kShutdownMode, 1}, {S::kLinkMode, 1}, {S::kStartupRegistered, 1}});
    view.checks[IDC_STARTUP] = true;
    view.ctrl = true;
    dlg->OnCommand(ID_HIBERNATE_MODE);
    view.ctrl = false;
    EXPECT_EQ(view.texts[IDC_SET], "SET#-");
    bool tickStopped = false;
    sim.onHibernate = [&] { tickStopped = !view.timerRunning; };
    TickUntil(23, 0, 0);
    EXPECT_EQ(sim.hibernations, 1);
    EXPECT_TRUE(tickStopped);
    EXPECT_EQ(view.texts[IDC_SET], "SET");
    EXPECT_EQ(dlg->m_bShutdownMode, 1);
    EXPECT_EQ(SettingAt(S::kShutdownMode), 1);
    EXPECT_EQ(dlg->m_bArmed, 1);  // LINK mode and registered: armed for tomorrow
    EXPECT_TRUE(view.timerRunning);
    EXPECT_FALSE(view.ended);
    Tick(20);
    EXPECT_EQ(sim.hibernations, 1);  // the deadline now lies tomorrow
}

TEST_F(PowerTest, HibernationInLaunchModeShowsTheWindowDisarmed) {
    StartArmed({{S::kShutdownMode, 0}, {S::kLinkMode, 0}, {S::kStartupRegistered, 1}});
    view.checks[IDC_STARTUP] = true;
    TickUntil(23, 0, 0);
    EXPECT_EQ(sim.hibernations, 1);
    EXPECT_EQ(dlg->m_bArmed, 0);
    EXPECT_TRUE(view.visible);
    EXPECT_FALSE(view.ended);
}

TEST_F(PowerTest, HibernationWithoutRegistrationEndsTheProgram) {
    // A file that holds a saved window place (a fresh file's is saved at the first close).
    StartArmed({{S::kShutdownMode, 0}, {S::kLinkMode, 1}, {S::kStartupRegistered, 0}, {S::kTimeClosed, 1000}});
    const std::string before = dir.Read("settings.txt");
    TickUntil(23, 0, 0);
    EXPECT_EQ(sim.hibernations, 1);
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.quitCode, 0);
    const std::string after = dir.Read("settings.txt");
    EXPECT_EQ(after.substr(0, 28), before.substr(0, 28));
    EXPECT_EQ(after.substr(36), before.substr(36));
}

TEST_F(PowerTest, FailedHibernationBringsTheTickBack) {
    StartArmed({{S::kShutdownMode, 0}, {S::kLinkMode, 1}, {S::kStartupRegistered, 1}});
    view.checks[IDC_STARTUP] = true;
    sim.hibernateSucceeds = false;
    TickUntil(23, 0, 0);
    EXPECT_EQ(sim.hibernations, 1);
    EXPECT_TRUE(view.timerRunning);
    EXPECT_EQ(dlg->m_bSwitchRunPending, 0);
}

// The tick meets the deadline second about ten times, and a refused hibernation
// returns within it: still one power request per deadline, and never another kind.
struct RequestCase {
    const char* name;
    int savedShutdown;
    bool ctrlHibernate;  // a one-time hibernation chosen over the saved choice
    bool hibernateOk;
    int registered;
    int hibernations, shutdowns;
    const char* caption;  // of SET afterwards
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class PowerRequestTest : public PowerTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(PowerRequestTest, OneRequestPerDeadlineAndARefusalStaysARefusal) {
    const RequestCase& c = GetParam();
    StartArmed({{S::kShutdownMode, c.savedShutdown}, {S::kLinkMode, 1}, {S::kStartupRegistered, c.registered}});
    view.checks[IDC_STARTUP] = c.registered != 0;
    if (c.ctrlHibernate) {
        view.ctrl = true;
        dlg->OnCommand(ID_HIBERNATE_MODE);
        view.ctrl = false;
    }
    sim.hibernateSucceeds = c.hibernateOk;
    TickUntil(23, 0, 0);
    Tick(30);  // the rest of the deadline second and two more
    EXPECT_EQ(sim.hibernations, c.hibernations);
    EXPECT_EQ(sim.shutdownRequests, c.shutdowns);
    EXPECT_EQ(view.texts[IDC_SET], c.caption);
    EXPECT_EQ(SettingAt(S::kShutdownMode), c.savedShutdown);  // nothing was saved in its place
    if (!c.hibernateOk) {
        // The program stays, disarmed, its window shown, its tick running.
        EXPECT_FALSE(view.ended);
        EXPECT_EQ(dlg->m_bArmed, 0);
        EXPECT_TRUE(view.visible);
        EXPECT_TRUE(view.timerRunning);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Deadlines, PowerRequestTest,
    ::testing::Values(RequestCase{"SavedShutdown", 1, false, true, 1, 0, 1, "SET"},
                      RequestCase{"OneTimeHibernationRefusedOverASavedShutdown", 1, true, false, 1, 1, 0, "SET#-"},
                      RequestCase{"SavedHibernationRefusedNotRegistered", 0, false, false, 0, 1, 0, "SET#"},
                      RequestCase{"SavedHibernationBackWithinTheSameSecond", 0, false, true, 1, 1, 0, "SET#"}),
    [](const ::testing::TestParamInfo<RequestCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kal
