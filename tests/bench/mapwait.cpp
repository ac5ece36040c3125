// mapwait: starts a program and measures how long it takes to show its window.
//
//   mapwait TITLE RSS_DELAY_MS PROGRAM [ARGS...]
//
// Selects SubstructureNotify on the root window, notes the time, forks and
// executes PROGRAM (no shell), and waits for the first MapNotify of a
// top-level window of that process whose name is TITLE and that no window on
// screen owns (WM_TRANSIENT_FOR: a message box). RSS_DELAY_MS later it reads
// VmRSS from /proc/PID/status, then stops the program (SIGTERM, then SIGKILL)
// and waits for it. Prints one line: "<start-up ms> <rss kB>".
// Works on a server without a window manager, where the program's top-level
// windows are the root's children.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

long WindowPid(Display* dpy, Window w) {
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && format == 32 && count == 1) {
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return pid;
}

// True for a mapped window. A message box is owned (WM_TRANSIENT_FOR) by the
// main window on screen; Qt makes a parentless dialog owned by its hidden
// client leader window instead.
bool OnScreen(Display* dpy, Window w) {
    if (w == None || w == DefaultRootWindow(dpy)) return false;
    XWindowAttributes attributes{};
    return XGetWindowAttributes(dpy, w, &attributes) && attributes.map_state == IsViewable;
}

std::string WindowName(Display* dpy, Window w) {
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        name.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    if (name.empty()) {
        char* plain = nullptr;
        if (XFetchName(dpy, w, &plain) && plain != nullptr) {
            name = plain;
            XFree(plain);
        }
    }
    return name;
}

long RssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

void SleepMs(long ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        SleepMs(100);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE RSS_DELAY_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const long rssDelayMs = std::strtol(argv[2], nullptr, 10);
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "mapwait: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("mapwait: fork");
        return 1;
    }
    if (pid == 0) {
        close(ConnectionNumber(dpy));
        execv(argv[3], argv + 3);
        std::perror("mapwait: exec");
        _exit(127);
    }

    double shownMs = -1;
    const double deadline = start + 30000.0;
    while (shownMs < 0) {
        if (XPending(dpy) == 0) {
            const double left = deadline - NowMs();
            if (left <= 0) break;
            pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left) + 1) < 0 && errno != EINTR) break;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::fprintf(stderr, "mapwait: the program ended before showing its window\n");
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type != MapNotify || event.xmap.override_redirect) continue;
        const double at = NowMs();
        const Window w = event.xmap.window;
        Window owner = None;
        if (XGetTransientForHint(dpy, w, &owner) && OnScreen(dpy, owner)) continue;
        if (WindowPid(dpy, w) == static_cast<long>(pid) && WindowName(dpy, w) == title) shownMs = at - start;
    }
    if (shownMs < 0) {
        std::fprintf(stderr, "mapwait: no window named '%s' within 30 s\n", title.c_str());
        Stop(pid);
        return 1;
    }
    SleepMs(rssDelayMs);
    const long rss = RssKb(pid);
    Stop(pid);
    XCloseDisplay(dpy);
    std::printf("%.1f %ld\n", shownMs, rss);
    return 0;
}
