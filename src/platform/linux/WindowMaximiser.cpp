/*
 * Polls the X server on a thread for each launch until the launch's window has stayed maximised
 * for a few looks. Watch starts the thread, and Run finds the window through FindWindow, then
 * alternates IsMaximised and Maximise until the state settles, the deadline passes, the connection
 * fails or stop_ is set. A thread touches just stop_ and its own done flag in the object. The list
 * of watchers is guarded by mutex_, and Reap takes entries out of it and joins their threads.
 */
#include "WindowMaximiser.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kal {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr int kSettledLooks = 3;  // looks in a row that find the window maximised

// The 0 lets the server create an atom that nobody has named yet, so XCB_ATOM_NONE comes back only
// when the request itself fails.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The raw value of a property (at most 1 MB); empty when absent.
std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                     int* format = nullptr) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1 << 18), nullptr);
    std::string value;
    if (reply != nullptr) {
        // A property of another type than the one asked for comes back without data, so the value
        // stays empty then too.
        if (reply->type != XCB_ATOM_NONE) {
            const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
            value.assign(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)) *
                                   (reply->format / 8));
            if (format != nullptr) {
                *format = reply->format;
            }
        }
        std::free(reply);
    }
    return value;
}

// Values of a property stored as 32-bit items. An absent property leaves `format` at 0 and gives
// an empty list, as does one stored as bytes.
std::vector<uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
    int format = 0;
    const std::string raw = Property(c, w, prop, type, &format);
    std::vector<uint32_t> values;
    if (format == 32) {
        values.resize(raw.size() / 4);
        std::memcpy(values.data(), raw.data(), values.size() * 4);
    }
    return values;
}

int ParentPid(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself hold spaces and ')', so reading starts after the
    // last one: "12 (a) b) S 7" gives state S and parent 7. A process that has ended gives 0.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    int ppid = 0;
    rest >> state >> ppid;
    return ppid;
}

// `pid` is `root` or was started by it (through a few generations: a
// launcher script, a wrapper).
bool IsSameOrDescendant(int pid, int root) {
    // With root 100, a window pid of 120 whose parent is 110, itself a child of 100, matches in
    // the third round. The walk ends at process 1 or when ParentPid gives 0, and the depth limit
    // bounds it if pids are reused meanwhile.
    for (int depth = 0; pid > 1 && depth < 16; ++depth) {
        if (pid == root) {
            return true;
        }
        pid = ParentPid(pid);
    }
    return false;
}

// Run fills these by position, so its list of names must keep the order of the fields.
struct Atoms {
    xcb_atom_t clientList, wmPid, startupId, utf8, state, maxVert, maxHorz, wmCheck;
};

// The check window must name itself: the root's property can outlive a manager that died, and
// reading from the vanished window then gives an empty list.
bool WindowManagerRuns(xcb_connection_t* c, xcb_window_t root, const Atoms& a) {
    const auto check = Cardinals(c, root, a.wmCheck, XCB_ATOM_WINDOW);
    if (check.empty() || check[0] == XCB_WINDOW_NONE) {
        return false;
    }
    const auto self = Cardinals(c, check[0], a.wmCheck, XCB_ATOM_WINDOW);
    return !self.empty() && self[0] == check[0];
}

// Only a request, sent to the root where the window manager listens; the next IsMaximised tells
// whether it was followed. It adds the states rather than toggling them, so repeating it does not
// undo it.
void Maximise(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, const Atoms& a) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = a.state;
    ev.data.data32[0] = 1;  // add
    ev.data.data32[1] = a.maxVert;
    ev.data.data32[2] = a.maxHorz;
    ev.data.data32[3] = 1;  // source: an application
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// The first listed window that matches by process or by id. The id still finds a window whose
// process has lost its parent link to the launched one.
xcb_window_t FindWindow(xcb_connection_t* c, xcb_window_t root, const Atoms& a, int pid,
                        const std::string& startupId) {
    for (const uint32_t w : Cardinals(c, root, a.clientList, XCB_ATOM_WINDOW)) {
        const auto windowPid = Cardinals(c, w, a.wmPid, XCB_ATOM_CARDINAL);
        const bool byPid = pid > 0 && !windowPid.empty() &&
                           IsSameOrDescendant(static_cast<int>(windowPid[0]), pid);
        // A window without the property reads as an empty string, which would equal an empty id
        // and match a stranger's window.
        const bool byId = !startupId.empty() && Property(c, w, a.startupId, a.utf8) == startupId;
        if (byPid || byId) {
            return w;
        }
    }
    return XCB_WINDOW_NONE;
}

bool IsMaximised(xcb_connection_t* c, xcb_window_t w, const Atoms& a) {
    bool vert = false;
    bool horz = false;
    for (const uint32_t atom : Cardinals(c, w, a.state, XCB_ATOM_ATOM)) {
        vert = vert || atom == a.maxVert;
        horz = horz || atom == a.maxHorz;
    }
    return vert && horz;
}

void Run(int pid, const std::string& startupId, std::chrono::milliseconds bound,
         const std::atomic<bool>& stop) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, and that one has to be released as well.
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t root = screens.data->root;
    const Atoms a{Atom(c, "_NET_CLIENT_LIST"),
                  Atom(c, "_NET_WM_PID"),
                  Atom(c, "_NET_STARTUP_ID"),
                  Atom(c, "UTF8_STRING"),
                  Atom(c, "_NET_WM_STATE"),
                  Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                  Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                  Atom(c, "_NET_SUPPORTING_WM_CHECK")};
    // Maximising is the window manager's: without one there is nothing to ask.
    if (WindowManagerRuns(c, root, a)) {
        // Only a window of the launched process (or of one it started), or
        // one naming the launch's id, is the launch's: windows that were
        // there before cannot be.
        xcb_window_t target = XCB_WINDOW_NONE;
        int settled = 0;
        while (!stop && xcb_connection_has_error(c) == 0) {
            if (target == XCB_WINDOW_NONE) {
                target = FindWindow(c, root, a, pid, startupId);
            }
            if (target != XCB_WINDOW_NONE) {
                // A program that sets up its window after mapping it may
                // undo an early request: ask until the state holds.
                if (!IsMaximised(c, target, a)) {
                    // The looks must be consecutive: yes, yes, no, yes, yes, yes ends at the
                    // sixth.
                    settled = 0;
                    Maximise(c, root, target, a);
                } else if (++settled >= kSettledLooks) {
                    break;
                }
            }
            // Tested after the look, so even a bound of zero gets one.
            if (std::chrono::steady_clock::now() >= deadline) {
                break;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
    }
    xcb_disconnect(c);
}

}  // namespace

WindowMaximiser::~WindowMaximiser() {
    // Set before the join, or Reap would wait out each watcher's full bound. The threads read
    // stop_ through this object, so they must end before its members go.
    stop_ = true;
    Reap(true);
}

std::string WindowMaximiser::NewStartupId() {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return "kalvoreth-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
           std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void WindowMaximiser::Watch(int pid, const std::string& startupId,
                            std::chrono::milliseconds bound) {
    if (pid <= 0 && startupId.empty()) {
        return;
    }
    Reap(false);
    auto watcher = std::make_unique<Watcher>();
    // The Watcher stays at its heap address while its unique_ptr moves between lists, so the
    // thread can keep this pointer.
    Watcher* w = watcher.get();
    w->thread = std::thread([this, w, pid, startupId, bound] {
        Run(pid, startupId, bound, stop_);
        w->done = true;
    });
    const std::lock_guard guard(mutex_);
    // Listed only once its thread is set, so Reap finds something to join.
    watchers_.push_back(std::move(watcher));
}

void WindowMaximiser::WaitForAll() {
    Reap(true);
}

// Joins outside the lock, so that a long wait does not block Watch on another thread.
void WindowMaximiser::Reap(bool all) {
    std::vector<std::unique_ptr<Watcher>> finished;
    {
        const std::lock_guard guard(mutex_);
        for (auto it = watchers_.begin(); it != watchers_.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = watchers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& w : finished) {
        w->thread.join();
    }
}

}  // namespace kal
