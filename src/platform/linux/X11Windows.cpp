// Top-level windows and the polite close request, on X11.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "LinuxPlatform.h"
#include "X11Session.h"

namespace kal {
namespace {

// A format-32 property as a list of values; `present` is false when it is absent.
struct LongProperty {
    bool present = false;
    std::vector<unsigned long> values;
};

LongProperty ReadLongs(Display* dpy, Window w, const char* name, Atom type) {
    LongProperty result;
    const Atom prop = XInternAtom(dpy, name, True);
    if (prop == None) {
        return result;  // nobody ever named it, so nobody set it
    }
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(dpy, w, prop, 0, 1L << 20, False, type, &actualType,
                                      &actualFormat, &count, &after, &data);
    if (rc == Success && actualType == type && actualFormat == 32) {
        result.present = true;
        const auto* longs = reinterpret_cast<const unsigned long*>(data);  // Xlib: format 32 is long
        result.values.assign(longs, longs + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return result;
}

// The window manager's check window, or None when no (live) manager runs: a
// manager that died leaves the root's property pointing at a window that no
// longer carries it.
Window WindowManagerCheck(Display* dpy, Window root) {
    const LongProperty check = ReadLongs(dpy, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.values.empty() || check.values[0] == None) {
        return None;
    }
    const auto child = static_cast<Window>(check.values[0]);
    const LongProperty self = ReadLongs(dpy, child, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !self.values.empty() && self.values[0] == child ? child : None;
}

bool HasDeleteProtocol(Display* dpy, Window w, Atom deleteWindow) {
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(dpy, w, &protocols, &count) != 0) {
        found = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
        XFree(protocols);
    }
    return found;
}

Platform::WindowInfo Describe(Display* dpy, Window w) {
    Platform::WindowInfo info;
    info.id = w;
    Window owner = None;
    info.owned = XGetTransientForHint(dpy, w, &owner) != 0 && owner != None;
    XWindowAttributes attrs{};
    if (XGetWindowAttributes(dpy, w, &attrs) != 0) {
        info.visible = attrs.map_state == IsViewable;
    }
    if (!info.visible) {
        // A minimised (iconic) window is unmapped on X11 yet still shown in
        // the task list: count it as visible, like a minimised window elsewhere.
        const Atom wmState = XInternAtom(dpy, "WM_STATE", True);
        if (wmState != None) {
            const LongProperty state = ReadLongs(dpy, w, "WM_STATE", wmState);
            info.visible = !state.values.empty() && state.values[0] == IconicState;
        }
    }
    const LongProperty pid = ReadLongs(dpy, w, "_NET_WM_PID", XA_CARDINAL);
    info.pid = pid.values.empty() ? 0 : static_cast<int>(pid.values[0]);
    return info;
}

}  // namespace

std::vector<Platform::WindowInfo> LinuxPlatform::TopLevelWindows() {
    std::vector<WindowInfo> result;
    Display* dpy = x11_->Get();
    if (dpy == nullptr) {
        return result;
    }
    const Window root = DefaultRootWindow(dpy);
    std::vector<Window> bottomToTop;
    const LongProperty stacking = ReadLongs(dpy, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (stacking.present && WindowManagerCheck(dpy, root) != None) {
        bottomToTop.assign(stacking.values.begin(), stacking.values.end());
    } else {
        // No window manager: the root's children are the top-level windows.
        Window rootOut = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(dpy, root, &rootOut, &parent, &children, &count) != 0) {
            for (unsigned int i = 0; i < count; ++i) {
                XWindowAttributes attrs{};
                if (XGetWindowAttributes(dpy, children[i], &attrs) != 0 &&
                    !attrs.override_redirect) {
                    bottomToTop.push_back(children[i]);
                }
            }
            if (children != nullptr) {
                XFree(children);
            }
        }
    }
    result.reserve(bottomToTop.size());
    for (auto it = bottomToTop.rbegin(); it != bottomToTop.rend(); ++it) {
        result.push_back(Describe(dpy, *it));
    }
    return result;
}

void LinuxPlatform::RequestWindowClose(std::uint64_t window) {
    Display* dpy = x11_->Get();
    if (dpy == nullptr || window == 0) {
        return;
    }
    const Window w = static_cast<Window>(window);
    const Window root = DefaultRootWindow(dpy);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy;
    ev.xclient.window = w;
    ev.xclient.format = 32;
    if (WindowManagerCheck(dpy, root) != None) {
        // A window manager closes the window the way its own close button does.
        ev.xclient.message_type = XInternAtom(dpy, "_NET_CLOSE_WINDOW", False);
        ev.xclient.data.l[0] = CurrentTime;
        ev.xclient.data.l[1] = 2;  // source: a pager-like tool acting for the user
        XSendEvent(dpy, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &ev);
    } else {
        const Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        if (!HasDeleteProtocol(dpy, w, deleteWindow)) {
            return;  // nothing polite to ask
        }
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.data.l[0] = static_cast<long>(deleteWindow);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &ev);
    }
    XSync(dpy, False);
}

}  // namespace kal
