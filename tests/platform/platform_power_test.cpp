// Power through logind, against the mocked logind that with-logind-mock.sh
// puts on a private system bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <functional>
#include <string>
#include <future>
#include <thread>
#include <vector>

#include "LinuxPlatform.h"
#include "LogindPower.h"

namespace kal {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kMock = "org.freedesktop.DBus.Mock";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

GDBusConnection* Bus() {
    static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    return bus;
}

// A call on the mock's control interface; returns the reply (or nullptr).
GVariant* MockCall(const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(Bus(), kLogind, kPath, kMock, method, args,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 10000,
                                                  nullptr, &error);
    if (reply == nullptr) {
        ADD_FAILURE() << method << ": " << error->message;
        g_error_free(error);
    }
    return reply;
}

// As logind does: PreparingForSleep tells whether a sleep is on, from just
// before the notice of its start to just before the notice of its end.
void EmitPrepareForSleep(bool sleeping) {
    GError* error = nullptr;
    GVariant* set = g_dbus_connection_call_sync(
        Bus(), kLogind, kPath, "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", kManager, "PreparingForSleep", g_variant_new_boolean(sleeping)),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (set == nullptr) {
        ADD_FAILURE() << "PreparingForSleep: " << error->message;
        g_error_free(error);
    } else {
        g_variant_unref(set);
    }
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("av"));
    g_variant_builder_add(&args, "v", g_variant_new_boolean(sleeping));
    GVariant* reply = MockCall(
        "EmitSignal", g_variant_new("(sssav)", kManager, "PrepareForSleep", "b", &args));
    if (reply != nullptr) {
        g_variant_unref(reply);
    }
}

// The boolean arguments of each recorded call of `method`.
std::vector<bool> RecordedCalls(const char* method) {
    std::vector<bool> args;
    GVariant* reply = MockCall("GetMethodCalls", g_variant_new("(s)", method));
    if (reply == nullptr) {
        return args;
    }
    GVariantIter* calls = nullptr;
    g_variant_get(reply, "(a(tav))", &calls);
    guint64 when = 0;
    GVariantIter* callArgs = nullptr;
    while (g_variant_iter_loop(calls, "(tav)", &when, &callArgs)) {
        GVariant* value = nullptr;
        while (g_variant_iter_loop(callArgs, "v", &value)) {
            args.push_back(g_variant_get_boolean(value));
        }
    }
    g_variant_iter_free(calls);
    g_variant_unref(reply);
    return args;
}

// The inhibitors the mocked logind holds: (what, who, why, mode) each.
std::vector<std::vector<std::string>> Inhibitors() {
    std::vector<std::vector<std::string>> list;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(Bus(), kLogind, kPath, kManager,
                                                  "ListInhibitors", nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (reply == nullptr) {
        ADD_FAILURE() << "ListInhibitors: " << error->message;
        g_error_free(error);
        return list;
    }
    GVariantIter* it = nullptr;
    g_variant_get(reply, "(a(ssssuu))", &it);
    const gchar *what, *who, *why, *mode;
    guint32 uid, pid;
    while (g_variant_iter_loop(it, "(&s&s&s&suu)", &what, &who, &why, &mode, &uid, &pid)) {
        list.push_back({what, who, why, mode});
    }
    g_variant_iter_free(it);
    g_variant_unref(reply);
    return list;
}

// Whether our sleep delay is held, as the mock sees it. The mock notices a
// released inhibitor (its pipe closing) on its own time: wait for the
// expected state a bounded while.
bool AwaitDelayHeld(bool held) {
    const gint64 guard = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    for (;;) {
        const auto list = Inhibitors();
        bool found = false;
        for (const auto& i : list) {
            found = found || (i[0] == "sleep" && i[1] == "Kalvoreth" && i[3] == "delay" && !i[2].empty());
        }
        if (found == held || g_get_monotonic_time() > guard) {
            return found;
        }
        g_usleep(10000);
    }
}

// Our own round trip: the bus has handled everything we sent before it
// (in particular the match rules of new subscriptions).
void RoundTrip() {
    GVariant* reply = g_dbus_connection_call_sync(
        Bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
        nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    if (reply != nullptr) {
        g_variant_unref(reply);
    }
}

// Plays the machine going to sleep: once the mock reports that Hibernate
// was called, emits PrepareForSleep(true), then (false).
class SleepPlayer {
public:
    SleepPlayer() {
        std::promise<void> ready;
        auto listening = ready.get_future();
        thread_ = std::thread([this, &ready] { Run(ready); });
        listening.wait();
    }
    ~SleepPlayer() { thread_.join(); }
    std::atomic<bool> resumeSent{false};

private:
    void Run(std::promise<void>& ready) {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        bool called = false;
        const guint id = g_dbus_connection_signal_subscribe(
            Bus(), kLogind, kMock, "MethodCalled", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* params, gpointer data) {
                const gchar* name = nullptr;
                g_variant_get_child(params, 0, "&s", &name);
                if (g_strcmp0(name, "Hibernate") == 0) {
                    *static_cast<bool*>(data) = true;
                }
            },
            &called, nullptr);
        RoundTrip();
        ready.set_value();
        const gint64 guard = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
        while (!called && g_get_monotonic_time() < guard) {
            GSource* tick = g_timeout_source_new(1000);
            g_source_set_callback(tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
            g_source_attach(tick, context);
            g_main_context_iteration(context, TRUE);
            g_source_destroy(tick);
            g_source_unref(tick);
        }
        g_dbus_connection_signal_unsubscribe(Bus(), id);
        if (called) {
            EmitPrepareForSleep(true);
            resumeSent = true;
            EmitPrepareForSleep(false);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }
    std::thread thread_;
};

TEST(PowerTest, ShutdownAsksLogindToPowerOff) {
    ASSERT_NE(Bus(), nullptr) << "run me through with-logind-mock.sh";
    LinuxPlatform p;
    p.EnableShutdownPrivilege();
    p.RequestShutdown();
    EXPECT_EQ(RecordedCalls("PowerOff"), std::vector<bool>{false});
}

TEST(PowerTest, HibernateReturnsAfterTheResume) {
    ASSERT_NE(Bus(), nullptr);
    LinuxPlatform p;
    SleepPlayer player;
    EXPECT_TRUE(p.Hibernate());
    EXPECT_TRUE(player.resumeSent);  // we were still waiting when it was sent
    EXPECT_EQ(RecordedCalls("Hibernate"), std::vector<bool>{false});
}

TEST(PowerTest, RefusedHibernateReturnsFalseAtOnce) {
    ASSERT_NE(Bus(), nullptr);
    GVariant* reply = MockCall(
        "AddMethod",
        g_variant_new("(sssss)", kManager, "Hibernate", "b", "",
                      "raise dbus.exceptions.DBusException('no', "
                      "name='org.freedesktop.login1.OperationInProgress')"));
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
    LinuxPlatform p;
    EXPECT_FALSE(p.Hibernate());
}

// logind took the request, but no sleep followed: nothing happened, which
// the caller must hear as a refusal.
TEST(PowerTest, HibernationThatNeverBeginsCountsAsRefused) {
    ASSERT_NE(Bus(), nullptr);
    LogindPower power;
    EXPECT_FALSE(power.Hibernate(std::chrono::milliseconds(0)));
    EXPECT_EQ(RecordedCalls("Hibernate"), std::vector<bool>{false});
}

TEST(PowerTest, SleepAndResumeReachTheHandlerInTheQtEventLoop) {
    ASSERT_NE(Bus(), nullptr);
    int argc = 1;
    char name[] = "platform_power_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    LinuxPlatform p;
    std::vector<int> events;
    bool onMainThread = true;
    const auto mainThread = std::this_thread::get_id();
    p.SetPowerEventHandler([&](int event) {
        events.push_back(event);
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        if (event == PBT_SUSPEND) {
            EmitPrepareForSleep(false);  // the sleep is over once its notice was handled
        }
        if (event == PBT_RESUME_SUSPEND) {
            app.quit();
        }
    });
    RoundTrip();
    std::thread emitter([] { EmitPrepareForSleep(true); });
    QTimer::singleShot(20000, &app, [&] { app.exit(1); });  // guard only
    const int rc = app.exec();
    emitter.join();

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(events, (std::vector<int>{PBT_SUSPEND, PBT_RESUME_SUSPEND}));
    EXPECT_TRUE(onMainThread);
}

// Runs the Qt event loop until `done` or a guard time.
void RunUntil(QCoreApplication& app, const std::function<bool()>& done) {
    const gint64 guard = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < guard) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// Our own hibernation: the program prepared for it before asking, so the
// sleep notice queued meanwhile must not stop it a second time; only the
// resume reaches it.
TEST(PowerTest, OwnHibernationDeliversOnlyTheResume) {
    ASSERT_NE(Bus(), nullptr);
    int argc = 1;
    char name[] = "platform_power_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    LinuxPlatform p;
    std::vector<int> events;
    p.SetPowerEventHandler([&](int event) { events.push_back(event); });
    RoundTrip();
    {
        SleepPlayer player;
        EXPECT_TRUE(p.Hibernate());
    }
    RunUntil(app, [&] { return !events.empty(); });
    // Anything else still queued comes within a round trip.
    RoundTrip();
    app.processEvents();
    EXPECT_EQ(events, std::vector<int>{PBT_RESUME_SUSPEND});

    // A sleep started from outside afterwards is still announced.
    events.clear();
    EmitPrepareForSleep(true);
    RunUntil(app, [&] { return !events.empty(); });
    EXPECT_EQ(events, std::vector<int>{PBT_SUSPEND});
    p.SetPowerEventHandler(nullptr);
}

// A sleep started from outside waits for the program: a delay inhibitor is
// held while it runs, released once the sleep notice was handled, and taken
// again at the resume.
TEST(PowerTest, SleepDelayIsHeldUntilTheNoticeIsHandled) {
    ASSERT_NE(Bus(), nullptr);
    int argc = 1;
    char name[] = "platform_power_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    EXPECT_FALSE(AwaitDelayHeld(false));
    LinuxPlatform p;
    std::vector<int> events;
    bool heldWhileHandling = false;
    p.SetPowerEventHandler([&](int event) {
        events.push_back(event);
        if (event == PBT_SUSPEND) {
            heldWhileHandling = AwaitDelayHeld(true);
        }
    });
    ASSERT_TRUE(AwaitDelayHeld(true));
    const auto list = Inhibitors();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0][0], "sleep");
    EXPECT_EQ(list[0][1], "Kalvoreth");
    EXPECT_EQ(list[0][3], "delay");

    EmitPrepareForSleep(true);
    RunUntil(app, [&] { return events.size() == 1; });
    EXPECT_TRUE(heldWhileHandling);
    EXPECT_FALSE(AwaitDelayHeld(false)) << "released after the suspend handling";

    EmitPrepareForSleep(false);
    RunUntil(app, [&] { return events.size() == 2; });
    EXPECT_EQ(events, (std::vector<int>{PBT_SUSPEND, PBT_RESUME_SUSPEND}));
    EXPECT_TRUE(AwaitDelayHeld(true)) << "taken again after the resume";

    // Our own hibernation is not held back by our own delay, and the delay
    // is back once it is over.
    {
        SleepPlayer player;
        EXPECT_TRUE(p.Hibernate());
    }
    EXPECT_TRUE(AwaitDelayHeld(true));

    p.SetPowerEventHandler(nullptr);
    EXPECT_FALSE(AwaitDelayHeld(false)) << "released when the program stops listening";
}

// The suspend handling can outlast the delay logind grants (closing a
// program takes up to seconds, in a loop that keeps the events flowing): the
// resume then arrives inside it. The delay must stand for the next sleep.
TEST(PowerTest, ResumeDuringTheSuspendHandlingKeepsTheDelay) {
    ASSERT_NE(Bus(), nullptr);
    int argc = 1;
    char name[] = "platform_power_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    LinuxPlatform p;
    std::vector<int> events;
    p.SetPowerEventHandler([&](int event) {
        events.push_back(event);
        if (event == PBT_SUSPEND) {
            EmitPrepareForSleep(false);
            RunUntil(app, [&] { return events.size() == 2; });
        }
    });
    ASSERT_TRUE(AwaitDelayHeld(true));
    EmitPrepareForSleep(true);
    RunUntil(app, [&] { return events.size() == 2; });
    EXPECT_EQ(events, (std::vector<int>{PBT_SUSPEND, PBT_RESUME_SUSPEND}));
    EXPECT_TRUE(AwaitDelayHeld(true)) << "the delay was lost after the resume";

    // And the next sleep is held and handled as the first.
    events.clear();
    p.SetPowerEventHandler([&](int event) { events.push_back(event); });
    EmitPrepareForSleep(true);
    RunUntil(app, [&] { return !events.empty(); });
    EXPECT_EQ(events, std::vector<int>{PBT_SUSPEND});
    EXPECT_FALSE(AwaitDelayHeld(false));
    EmitPrepareForSleep(false);
    RunUntil(app, [&] { return events.size() == 2; });
    EXPECT_TRUE(AwaitDelayHeld(true));
    p.SetPowerEventHandler(nullptr);
}

// The program read neither notice while the machine slept (it was busy
// before, past the delay): the sleep is over, so the suspend handling would
// only close the user's programs after it. Only the resume is handled.
TEST(PowerTest, SuspendNoticeReadAfterItsResumeIsDropped) {
    ASSERT_NE(Bus(), nullptr);
    int argc = 1;
    char name[] = "platform_power_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    LinuxPlatform p;
    std::vector<int> events;
    p.SetPowerEventHandler([&](int event) { events.push_back(event); });
    ASSERT_TRUE(AwaitDelayHeld(true));
    // Both notices wait for us: the replies to these calls came after them.
    EmitPrepareForSleep(true);
    EmitPrepareForSleep(false);
    RunUntil(app, [&] { return !events.empty(); });
    RoundTrip();
    app.processEvents();
    EXPECT_EQ(events, std::vector<int>{PBT_RESUME_SUSPEND});
    EXPECT_TRUE(AwaitDelayHeld(true));
    p.SetPowerEventHandler(nullptr);
}

}  // namespace
}  // namespace kal
