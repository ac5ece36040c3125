/*
 * Keeps two separate answers to whether a tray host is present, one from X11 and one from D-Bus,
 * and reports changes through one callback. The X11 side runs on a socket notifier: events are
 * drained, the selection's owner is looked up again when needed, and the callback fires if
 * presence flipped. The D-Bus side starts with one blocking property read in the constructor;
 * after that, signals either set the flag directly or trigger an asynchronous query. Both sides
 * end in Changed(), which does nothing until a callback has been set.
 */
#include "TrayHostWatch.h"

#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <string>

namespace kal::gui {

namespace {
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
}  // namespace

// The X11 tray selection, on a connection of its own: its event mask on the
// root window is its own, and its errors (an owner that went away before it was
// watched) stay its own. It wakes only when the tray selection changes.
class X11TrayWatch {
public:
    // Returns null when no display can be reached. xcb_connect hands back a connection object even
    // on failure, and that object still has to be disconnected.
    static std::unique_ptr<X11TrayWatch> Open(std::function<void()> onChange) {
        int screenNumber = 0;
        xcb_connection_t* conn = xcb_connect(nullptr, &screenNumber);
        if (!conn || xcb_connection_has_error(conn)) {
            if (conn) xcb_disconnect(conn);
            return nullptr;
        }
        return std::unique_ptr<X11TrayWatch>(new X11TrayWatch(conn, screenNumber, std::move(onChange)));
    }
    // The notifier goes first because disconnecting closes the descriptor it listens on.
    ~X11TrayWatch() {
        delete m_notifier;
        xcb_disconnect(m_conn);
    }
    bool Present() const { return m_owner != XCB_WINDOW_NONE; }

private:
    X11TrayWatch(xcb_connection_t* conn, int screenNumber, std::function<void()> onChange)
        : m_conn(conn), m_onChange(std::move(onChange)) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
        // The iterator starts at screen 0, so screen 1 takes one step; the rem check stops it at
        // the end of the list.
        for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
        m_root = it.data ? it.data->root : xcb_window_t{XCB_WINDOW_NONE};
        m_selection = Atom("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
        m_manager = Atom("MANAGER");
        // A new tray host announces itself with a MANAGER message to the root window.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // Selected before the owner is looked up, so a host that takes the selection after the
        // lookup still has its announcement delivered.
        xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
        FindOwner();
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_conn), QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { HandleEvents(); });
        // Replies read while setting up may have brought events along.
        HandleEvents();
    }

    xcb_atom_t Atom(const std::string& name) {
        // The 0 means the atom is created if it does not exist yet, so the selection has a valid
        // atom to compare even when no tray has run on this display. A failed request gives
        // XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    xcb_window_t ReadOwner() {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, m_selection), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        return owner;
    }

    // The selection's owner, watched for its destruction. An owner that goes away
    // before the watch is set, or meanwhile, is looked up again.
    void FindOwner() {
        m_owner = XCB_WINDOW_NONE;
        // Bounded, so that a selection changing hands constantly cannot hold the loop; after five
        // failed tries m_owner stays XCB_WINDOW_NONE.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const xcb_window_t owner = ReadOwner();
            if (owner == XCB_WINDOW_NONE) return;
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            // The checked form waits for the server's verdict here: an error means the window has
            // already gone, so the owner is read afresh.
            xcb_generic_error_t* error = xcb_request_check(
                m_conn, xcb_change_window_attributes_checked(m_conn, owner, XCB_CW_EVENT_MASK, &mask));
            if (error) {
                std::free(error);
                continue;
            }
            // The second read closes the gap between reading and watching. If the first read gave
            // A and this one gives B, A is dropped and the next pass watches B.
            if (ReadOwner() == owner) {
                m_owner = owner;
                return;
            }
        }
    }

    void HandleEvents() {
        // A broken connection can leave its descriptor readable, which would wake the notifier
        // over and over. The constructor creates m_notifier before its first call here, so the
        // pointer is set.
        if (xcb_connection_has_error(m_conn)) {
            m_notifier->setEnabled(false);
            return;
        }
        // Compared once the queue is empty: a host replaced by another within one batch leaves
        // presence unchanged and is not reported.
        const bool before = Present();
        bool look = false;
        // Runs until the queue is empty, because the replies FindOwner waits for can pull further
        // events off the socket, and the notifier would not fire again for those.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn)) {
            // The top bit marks events made with SendEvent, as MANAGER messages are: 161 & 0x7F
            // gives 33, XCB_CLIENT_MESSAGE.
            switch (event->response_type & 0x7F) {
            case XCB_CLIENT_MESSAGE: {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // MANAGER is shared by all manager selections; the second data word names the one
                // taken, so other announcements are ignored.
                if (message->type == m_manager && message->format == 32 && message->data.data32[1] == m_selection)
                    look = true;
                break;
            }
            case XCB_DESTROY_NOTIFY:
                // Windows watched in an earlier lookup may still report their end; only the
                // current owner's matters.
                if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == m_owner) look = true;
                break;
            default: break;
            }
            std::free(event);
            if (look) {
                // Done inside the loop so that later events are compared with the new owner.
                FindOwner();
                look = false;
            }
        }
        xcb_flush(m_conn);
        if (Present() != before && m_onChange) m_onChange();
    }

    xcb_connection_t* m_conn;
    std::function<void()> m_onChange;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    // Set only after the window is being watched and was confirmed as still the owner.
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    QSocketNotifier* m_notifier = nullptr;
};

TrayHostWatch::TrayHostWatch(QObject* parent) : QObject(parent) {
    // A change seen while Open runs reaches Changed() before any callback can be set, so it is
    // dropped quietly.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) m_x11 = X11TrayWatch::Open([this] { Changed(); });
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus m_dbusWatch stays null and the D-Bus answer stays false.
    if (!bus.isConnected()) return;
    m_dbusWatch = new QDBusServiceWatcher(kWatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_dbusWatch, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // A new watcher may start with no host registered, so its appearance alone proves
                // nothing and it is asked.
                if (newOwner.isEmpty()) SetDBusPresent(false);
                else QueryDBusHost();
            });
    // Subscribed before the blocking read below, so a host that registers in between is still
    // signalled.
    bus.connect(kWatcherService, kWatcherPath, kWatcherInterface, QStringLiteral("StatusNotifierHostRegistered"),
                this, SLOT(OnHostRegistered()));
    bus.connect(kWatcherService, kWatcherPath, kWatcherInterface, QStringLiteral("StatusNotifierHostUnregistered"),
                this, SLOT(OnHostUnregistered()));
    // Asked once, and answered before the icon is made: the D-Bus tray is used only
    // when a host is there at that moment.
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    // Keeps the question from making the bus start a watcher that is not running.
    call.setAutoStartService(false);
    call << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    // Can hold the constructor for up to two seconds; a timeout or an error then counts as no
    // host.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    m_dbusPresent = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                    qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}

// Defined here, where X11TrayWatch is complete, because the unique_ptr in the header needs its
// destructor.
TrayHostWatch::~TrayHostWatch() = default;

bool TrayHostWatch::X11TrayPresent() const { return m_x11 && m_x11->Present(); }

void TrayHostWatch::OnHostRegistered() { SetDBusPresent(true); }

// Another host may remain: the watcher says.
void TrayHostWatch::OnHostUnregistered() { QueryDBusHost(); }

// Reached only through signals connected after m_dbusWatch was created, hence no null check.
void TrayHostWatch::QueryDBusHost() {
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call.setAutoStartService(false);
    call << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    // Parented to this object, so a reply arriving after its destruction calls nothing.
    auto* pending = new QDBusPendingCallWatcher(m_dbusWatch->connection().asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<QDBusVariant> reply = *done;
        done->deleteLater();
        SetDBusPresent(!reply.isError() && reply.value().variant().toBool());
    });
}

// For process 4242 the connection looked up is "org.kde.StatusNotifierItem-4242-1"; if no
// connection has that name, the object is simply not connected and nothing is sent.
void TrayHostWatch::RegisterItemIfMissing() {
    // Qt's icon lives on a connection of its own, named after the item.
    const QDBusConnection item(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid()));
    if (!m_dbusWatch || !item.isConnected() || !m_dbusPresent) return;
    const QString name = item.baseService();
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call.setAutoStartService(false);
    call << kWatcherInterface << QStringLiteral("RegisteredStatusNotifierItems");
    auto* pending = new QDBusPendingCallWatcher(m_dbusWatch->connection().asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [item, name](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<QDBusVariant> reply = *done;
        done->deleteLater();
        if (reply.isError()) return;
        // An entry may be the bare bus name or the name followed by an object path. Requiring the
        // slash keeps ":1.5" from matching ":1.57/StatusNotifierItem".
        for (const QString& entry : reply.value().variant().toStringList())
            if (entry == name || entry.startsWith(name + QLatin1Char('/'))) return;
        QDBusMessage add = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherInterface,
                                                          QStringLiteral("RegisterStatusNotifierItem"));
        add.setAutoStartService(false);
        add << name;
        // Sent over the icon's own connection, so the sender is the same bus name that is being
        // registered. The reply is not awaited.
        QDBusConnection(item).asyncCall(add);
    });
}

// Repeated news is dropped here: a second host registering while one is present causes no
// callback.
void TrayHostWatch::SetDBusPresent(bool present) {
    if (present == m_dbusPresent) return;
    m_dbusPresent = present;
    Changed();
}

void TrayHostWatch::Changed() {
    // Calling an empty std::function would throw, and changes can arrive before SetOnChange.
    if (m_onChange) m_onChange();
}

}  // namespace kal::gui
