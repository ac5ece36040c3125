// A drag source for the tests: drops a list of URIs (text/uri-list) onto a
// window at a point of the screen, as a file manager does through the XDND
// protocol, and serves the data when the target asks for it.
//
//   xdnd_drop WINDOW X Y URI...
//
// WINDOW is the target's top-level window (it or one of its children must be
// XdndAware), X Y the drop point in root coordinates. Exit status: 0 the
// target took the drop, 2 it refused it, 1 no answer or no such target.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Plays the source side of one XDND drag over a single X connection, with no real pointer or
// button involved. main checks the target's version, obtains a server time, takes the selection
// and only then announces the drag. From there one event loop drives everything: it serves
// selection requests at any stage, answers an accepting status with the drop, and turns the final
// message into the exit status. NextEvent bounds every wait by a deadline that main sets once.
struct Atoms {
    Atom aware, selection, enter, position, status, drop, finished, leave, copy, uriList, targets;
    explicit Atoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)),
          selection(XInternAtom(d, "XdndSelection", False)),
          enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)),
          status(XInternAtom(d, "XdndStatus", False)),
          drop(XInternAtom(d, "XdndDrop", False)),
          finished(XInternAtom(d, "XdndFinished", False)),
          leave(XInternAtom(d, "XdndLeave", False)),
          copy(XInternAtom(d, "XdndActionCopy", False)),
          uriList(XInternAtom(d, "text/uri-list", False)),
          targets(XInternAtom(d, "TARGETS", False)) {}
};

// The XDND version the window speaks, 0 when it takes no drops.
long AwareVersion(Display* d, Window w, Atom aware) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    // Asks for a single 32-bit item of type ATOM. A missing property or one of another type comes
    // back with no items, so the version stays 0.
    if (XGetWindowProperty(d, w, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && count == 1 && format == 32) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the cast
        // to unsigned long.
        version = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return version;
}

// With an empty event mask the server delivers the message to the client that created the target
// window.
void Send(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
}

// The next event within the time left; false when the time is up.
bool NextEvent(Display* d, std::chrono::steady_clock::time_point until, XEvent& e) {
    for (;;) {
        // Xlib may already have read events into its own queue, where select on the socket would
        // not see them, so the queue is checked before each wait.
        if (XPending(d) > 0) {
            XNextEvent(d, &e);
            return true;
        }
        // Worked out anew each round, so wakeups that bring no complete event cannot stretch the
        // deadline.
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        // Splits the rest into seconds and microseconds: 1,500,000 us becomes 1 s and 500,000 us.
        timeval tv{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(d), &fds);
        select(ConnectionNumber(d) + 1, &fds, nullptr, nullptr, &tv);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s WINDOW X Y URI...\n", argv[0]);
        return 1;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "xdnd_drop: no display\n");
        return 1;
    }
    const Atoms a(d);
    const Window target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const long x = std::atol(argv[2]);
    const long y = std::atol(argv[3]);
    std::string uris;
    for (int i = 4; i < argc; ++i) uris += std::string(argv[i]) + "\r\n";

    const long version = AwareVersion(d, target, a.aware);
    if (version < 3) {
        std::fprintf(stderr, "xdnd_drop: window 0x%lx takes no drops\n", target);
        return 1;
    }
    // The lower of the target's version and 5: a target of 4 gets 4, one of 6 gets 5.
    const long used = version < 5 ? version : 5;

    // Our source window, and a server time for owning the selection.
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // Must come before the property change below, whose PropertyNotify carries the server time.
    XSelectInput(d, source, PropertyChangeMask);
    XChangeProperty(d, source, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("xdnd_drop"), 9);
    XEvent e{};
    Time now = CurrentTime;
    // These ten seconds cover both the wait for the time and the whole exchange with the target.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (now == CurrentTime && NextEvent(d, until, e))
        if (e.type == PropertyNotify) now = e.xproperty.time;
    XSetSelectionOwner(d, a.selection, source, now);

    // The version sits in the top byte, so 5 gives 0x05000000. The clear lowest bit says that the
    // types are all in this message, here just one.
    Send(d, target, a.enter, static_cast<long>(source), used << 24, static_cast<long>(a.uriList), 0, 0);
    // Packs the point into one value: 100, 200 becomes 0x006400C8. This needs y within 0 to 65535,
    // or it would spill into x.
    Send(d, target, a.position, static_cast<long>(source), 0, (x << 16) | y, static_cast<long>(now),
         static_cast<long>(a.copy));
    // Lets the drop go out once: a status that arrives after it is ignored.
    enum { Moving, Dropped } stage = Moving;
    while (NextEvent(d, until, e)) {
        if (e.type == SelectionRequest) {
            XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = d;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            // None tells the requestor that the conversion was refused; it stands unless a branch
            // below stores data.
            reply.xselection.property = None;
            // A requestor may name no property; the target atom then serves as the name.
            const Atom property = r.property != None ? r.property : r.target;
            if (r.target == a.uriList) {
                XChangeProperty(d, r.requestor, property, a.uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
                reply.xselection.property = property;
            } else if (r.target == a.targets) {
                const Atom offered[] = {a.targets, a.uriList};
                XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 2);
                reply.xselection.property = property;
            }
            // Sent after the property is written, so the data is in place when the requestor hears
            // of it.
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
            continue;
        }
        if (e.type != ClientMessage) continue;
        const XClientMessageEvent& m = e.xclient;
        if (m.message_type == a.status && stage == Moving) {
            // The lowest bit is the target's consent to a drop at this point.
            if ((m.data.l[1] & 1) == 0) {
                Send(d, target, a.leave, static_cast<long>(source), 0, 0, 0, 0);
                std::printf("refused\n");
                return 2;
            }
            // Carries the time the selection was taken with, for the target to use in its request.
            Send(d, target, a.drop, static_cast<long>(source), 0, static_cast<long>(now), 0, 0);
            stage = Dropped;
        } else if (m.message_type == a.finished) {
            // Before version 5 the message has no result bit, so its arrival counts as success:
            // with the bit clear, version 4 gives 0 and version 5 gives 2.
            const bool taken = used < 5 || (m.data.l[1] & 1) != 0;
            std::printf(taken ? "dropped\n" : "refused\n");
            return taken ? 0 : 2;
        }
    }
    // Reached when the deadline passes; the stage tells which answer was still awaited.
    std::fprintf(stderr, "xdnd_drop: no answer from 0x%lx (%s)\n", target,
                 stage == Moving ? "no status" : "not finished");
    return 1;
}
