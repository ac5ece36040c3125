#include "LogindPower.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <utility>

#include "LinuxPlatform.h"

namespace kal {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kInhibitWho = "Kalvoreth";
constexpr int kPropertyTimeoutMs = 2000;  // well within the delay logind grants
constexpr const char* kInhibitWhy = "スリープの前に終了対象のプログラムを閉じます";

// The argument of PrepareForSleep(b): 1 going to sleep, 0 back, -1 malformed.
int SleepArgument(GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
        return -1;
    }
    gboolean sleeping = FALSE;
    g_variant_get(parameters, "(b)", &sleeping);
    return sleeping ? 1 : 0;
}

struct SleepWatch {
    bool asleep = false;
    bool resumed = false;
    gint64 asleepAt = 0;
    int sleepNotices = 0;  // PrepareForSleep(true) seen, also queued for the program
};

void OnSleepDuringHibernate(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar*, GVariant* parameters, gpointer data) {
    auto* watch = static_cast<SleepWatch*>(data);
    const int state = SleepArgument(parameters);
    if (state == 1) {
        ++watch->sleepNotices;
        if (!watch->asleep) {
            watch->asleep = true;
            watch->asleepAt = g_get_monotonic_time();
        }
    } else if (state == 0) {
        watch->resumed = true;
    }
}

guint SubscribeSleep(GDBusConnection* bus, GDBusSignalCallback callback, gpointer data,
                     GDestroyNotify destroy) {
    return g_dbus_connection_signal_subscribe(bus, kLogind, kManager, "PrepareForSleep",
                                              kLogindPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                              callback, data, destroy);
}

gboolean WakeUp(gpointer) {
    return G_SOURCE_REMOVE;
}

}  // namespace

struct LogindPower::Subscription {
    LogindPower* owner = nullptr;  // cleared when the owner goes
    std::function<void(int)> handler;
    // Sleep notices of our own hibernation still queued for this
    // subscription: the program prepared for that sleep before asking.
    int ownSleepNotices = 0;
    unsigned resumes = 0;  // resume notices seen

    static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar*, GVariant* parameters, gpointer data) {
        auto* self = static_cast<Subscription*>(data);
        const int state = SleepArgument(parameters);
        if (state == 1) {
            if (self->ownSleepNotices > 0) {
                --self->ownSleepNotices;
                return;
            }
            // A notice read late (the program was busy past the longest delay
            // logind grants): once logind no longer prepares for a sleep, that
            // sleep is over, and closing programs now would close them after it.
            if (self->owner != nullptr && !self->owner->SleepAhead()) {
                return;
            }
            const unsigned resumesBefore = self->resumes;
            if (self->handler) {
                self->handler(PBT_SUSPEND);
            }
            // Handled: the sleep may go on. When the handling outlasted the
            // delay and the resume came meanwhile (handled inside it), the
            // delay already stands for the next sleep: it stays.
            if (self->owner != nullptr && self->resumes == resumesBefore) {
                self->owner->ReleaseSleepDelay();
            }
        } else if (state == 0) {
            ++self->resumes;
            // Awake again: the next sleep waits for us too. (A handler that
            // was removed meanwhile wants no inhibitor.)
            if (self->owner != nullptr && self->handler) {
                self->owner->TakeSleepDelay();
            }
            if (self->handler) {
                self->handler(PBT_RESUME_SUSPEND);
            }
        }
    }
    static void Free(gpointer data) { delete static_cast<Subscription*>(data); }
};

LogindPower::~LogindPower() {
    ReleaseSleepDelay();
    if (subscription_ != nullptr) {
        subscription_->owner = nullptr;
    }
    if (bus_ != nullptr) {
        if (subscriptionId_ != 0) {
            g_dbus_connection_signal_unsubscribe(bus_, subscriptionId_);
        }
        g_object_unref(bus_);
    }
}

GDBusConnection* LogindPower::Bus() {
    if (bus_ == nullptr) {
        GError* error = nullptr;
        bus_ = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
        if (bus_ == nullptr) {
            g_error_free(error);
            return nullptr;
        }
        // The shared connection would otherwise end the program with SIGTERM
        // when the bus goes away.
        g_dbus_connection_set_exit_on_close(bus_, FALSE);
    }
    return bus_;
}

void LogindPower::PowerOff() {
    GDBusConnection* bus = Bus();
    if (bus == nullptr) {
        return;
    }
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, kLogind, kLogindPath, kManager, "PowerOff",
                                    g_variant_new("(b)", FALSE), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
    } else {
        g_error_free(error);
    }
}

void LogindPower::TakeSleepDelay() {
    if (inhibitorFd_ >= 0) {
        return;
    }
    GDBusConnection* bus = Bus();
    if (bus == nullptr) {
        return;
    }
    GUnixFDList* fds = nullptr;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, kLogind, kLogindPath, kManager, "Inhibit",
        g_variant_new("(ssss)", "sleep", kInhibitWho, kInhibitWhy, "delay"),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &fds, nullptr, &error);
    if (reply == nullptr) {
        // Not allowed, or no logind: sleep notices still come, undelayed.
        g_error_free(error);
        return;
    }
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    if (fds != nullptr) {
        inhibitorFd_ = g_unix_fd_list_get(fds, index, nullptr);  // a dup we own, close-on-exec
        g_object_unref(fds);
    }
}

bool LogindPower::SleepAhead() {
    GDBusConnection* bus = Bus();
    if (bus == nullptr) {
        return true;
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kLogind, kLogindPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kManager, "PreparingForSleep"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, kPropertyTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
        // Cannot tell: the notice is taken as it comes.
        g_error_free(error);
        return true;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool preparing =
        !g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) || g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return preparing;
}

void LogindPower::ReleaseSleepDelay() {
    if (inhibitorFd_ >= 0) {
        close(inhibitorFd_);
        inhibitorFd_ = -1;
    }
}

bool LogindPower::Hibernate(std::chrono::milliseconds sleepStartBound,
                            std::chrono::milliseconds resumeBound) {
    GDBusConnection* bus = Bus();
    if (bus == nullptr) {
        return false;
    }
    // The program prepared for this sleep before asking: our own delay
    // would only hold it back.
    const bool delayed = HoldsSleepDelay();
    ReleaseSleepDelay();
    // Listen before asking, on a private context, so that the notifications
    // are neither missed nor delivered to the program while it is blocked.
    SleepWatch watch;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    const guint id = SubscribeSleep(bus, OnSleepDuringHibernate, &watch, nullptr);
    g_main_context_pop_thread_default(context);

    const gint64 requestedAt = g_get_monotonic_time();
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, kLogind, kLogindPath, kManager, "Hibernate",
                                    g_variant_new("(b)", FALSE), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    const bool accepted = reply != nullptr;
    if (accepted) {
        g_variant_unref(reply);
        const gint64 toStart = static_cast<gint64>(sleepStartBound.count()) * 1000;
        const gint64 toResume = static_cast<gint64>(resumeBound.count()) * 1000;
        while (!watch.resumed && !g_dbus_connection_is_closed(bus)) {
            const gint64 deadline =
                watch.asleep ? watch.asleepAt + toResume : requestedAt + toStart;
            const gint64 left = deadline - g_get_monotonic_time();
            if (left <= 0) {
                break;
            }
            GSource* timer = g_timeout_source_new(static_cast<guint>((left + 999) / 1000));
            g_source_set_callback(timer, WakeUp, nullptr, nullptr);
            g_source_attach(timer, context);
            g_main_context_iteration(context, TRUE);
            g_source_destroy(timer);
            g_source_unref(timer);
        }
    } else {
        g_error_free(error);
    }
    // Notices that arrived but were not looked at yet still count.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_dbus_connection_signal_unsubscribe(bus, id);
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_unref(context);
    // The same notices wait in the program's queue: only the resume is for it.
    if (subscription_ != nullptr) {
        subscription_->ownSleepNotices += watch.sleepNotices;
    }
    if (delayed) {
        TakeSleepDelay();
    }
    // logind takes a request and may still never sleep (another program's
    // block, a failing sleep verb): only a sleep that began and ended counts.
    return accepted && watch.asleep && watch.resumed;
}

void LogindPower::SetEventHandler(std::function<void(int)> handler) {
    if (!handler) {
        ReleaseSleepDelay();
    }
    if (subscription_ != nullptr) {
        subscription_->handler = std::move(handler);
        if (subscription_->handler) {
            TakeSleepDelay();
        }
        return;
    }
    if (!handler) {
        return;
    }
    GDBusConnection* bus = Bus();
    if (bus == nullptr) {
        return;
    }
    subscription_ = new Subscription{this, std::move(handler)};
    // Subscribed from the default context (no thread-default one is pushed
    // here), which is what the program's event loop dispatches.
    g_main_context_push_thread_default(nullptr);
    subscriptionId_ = SubscribeSleep(bus, Subscription::OnSignal, subscription_, Subscription::Free);
    g_main_context_pop_thread_default(nullptr);
    TakeSleepDelay();
}

}  // namespace kal
