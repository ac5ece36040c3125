// Sends a window the window manager's "are you alive" request (_NET_WM_PING) and
// waits for its answer, as a window manager does before it calls a window "not
// responding".
//
//   wmping WINDOW TIMEOUT_MS
//
// Prints the time the answer took and exits 0; exits 1 without an answer in time,
// 2 on bad arguments or no display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW TIMEOUT_MS\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int timeoutMs = std::atoi(argv[2]);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "wmping: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(dpy);
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    // The answer is the same message sent back to the root window.
    // Clients send it with one mask or the other.
    XSelectInput(dpy, root, StructureNotifyMask | SubstructureNotifyMask);

    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(ping);
    const long stamp = 0x5a5a + (std::chrono::steady_clock::now().time_since_epoch().count() & 0xffff);
    ev.xclient.data.l[1] = stamp;
    ev.xclient.data.l[2] = static_cast<long>(window);
    const auto sent = std::chrono::steady_clock::now();
    XSendEvent(dpy, window, False, NoEventMask, &ev);
    XFlush(dpy);

    for (;;) {
        while (XPending(dpy)) {
            XEvent in;
            XNextEvent(dpy, &in);
            if (in.type == ClientMessage && in.xclient.message_type == protocols &&
                static_cast<Atom>(in.xclient.data.l[0]) == ping && in.xclient.data.l[1] == stamp) {
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
                std::printf("answered in %lld ms\n", static_cast<long long>(ms));
                return 0;
            }
        }
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
        if (waited >= timeoutMs) break;
        pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(timeoutMs - waited));
    }
    std::printf("no answer within %d ms\n", timeoutMs);
    return 1;
}
