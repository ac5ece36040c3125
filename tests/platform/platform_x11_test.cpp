// Windows, the polite close and synthetic input against a real X server.
// Needs $DISPLAY (a virtual server is enough) with no window manager.
// gtest comes before Xlib, whose macros (None, Bool, ...) would break it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "LinuxPlatform.h"

namespace kal {
namespace {

// The test reads and writes the server through dpy, while p is the platform object being tested.
// Requests on dpy are buffered, so a test must sync before it asks p about windows it has just
// made or changed; Ours() and Messages() do that for their callers.
class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or failed assertion here keeps the test body from running, but gtest still calls
        // TearDown, which is why that method checks dpy for null.
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no DISPLAY";
        }
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
        root = DefaultRootWindow(dpy);
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        // An unset property gives n == 0, and a window manager that follows the convention keeps
        // this one on the root. The tests rely on their own stacking order and map requests, which
        // a running manager would alter.
        XGetWindowProperty(dpy, root, Atom_("_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW,
                           &type, &format, &n, &after, &data);
        // The buffer is freed before n is tested because GTEST_SKIP returns from the function.
        if (data != nullptr) {
            XFree(data);
        }
        if (n != 0) {
            GTEST_SKIP() << "a window manager runs on this display";
        }
    }
    void TearDown() override {
        // Root properties outlive the client that set them. Left in place, the check property
        // would make SetUp skip the next test as if a real manager were running.
        if (dpy != nullptr && playingWindowManager) {
            XSelectInput(dpy, root, NoEventMask);
            XDeleteProperty(dpy, root, Atom_("_NET_CLIENT_LIST_STACKING"));
            XDeleteProperty(dpy, root, Atom_("_NET_SUPPORTING_WM_CHECK"));
        }
        if (dpy != nullptr) {
            XCloseDisplay(dpy);  // our windows go with the connection
        }
    }

    // False asks the server to create the atom if it does not exist yet, so names nobody has used
    // before still work.
    Atom Atom_(const char* name) { return XInternAtom(dpy, name, False); }

    // Creates a 50x50 child of the root. A pid of 0 leaves _NET_WM_PID off and an owner of None
    // leaves the transient hint off, so a test can show what the platform reports when they are
    // absent. Nothing is flushed here.
    Window Make(bool map, int pid, Window owner = None, bool overrideRedirect = false) {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = overrideRedirect ? True : False;
        const Window w = XCreateWindow(dpy, root, 10, 10, 50, 50, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect, &attrs);
        if (pid != 0) {
            // Xlib reads format 32 data as an array of long, even where long has 64 bits. Passing
            // the int itself would make it read beyond the variable there.
            const long value = pid;
            XChangeProperty(dpy, w, Atom_("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
        if (owner != None) {
            XSetTransientForHint(dpy, w, owner);
        }
        if (map) {
            XMapWindow(dpy, w);
        }
        return w;
    }

    void SetWindows(Window on, const char* property, const std::vector<Window>& list) {
        // The ids are copied into longs for the same format 32 rule as in Make. The order of the
        // list is kept, which matters for the stacking property.
        std::vector<long> values(list.begin(), list.end());
        XChangeProperty(dpy, on, Atom_(property), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()),
                        static_cast<int>(values.size()));
    }

    // Our windows among the platform's list, in its order.
    std::vector<Platform::WindowInfo> Ours(const std::vector<Window>& ours) {
        // The server must have handled our create, map and raise requests before the platform
        // lists the windows. False keeps events already queued for later checks.
        XSync(dpy, False);
        std::vector<Platform::WindowInfo> found;
        for (const auto& info : p.TopLevelWindows()) {
            // The display may hold windows of other clients, so the result is filtered by id. The
            // outer loop follows the platform's list, not the argument, so the order under test
            // survives.
            if (std::find(ours.begin(), ours.end(), info.id) != ours.end()) {
                found.push_back(info);
            }
        }
        return found;
    }

    // The client messages delivered to us so far (after the platform's own
    // round trip, a round trip of ours collects everything it sent).
    std::vector<XClientMessageEvent> Messages() {
        XSync(dpy, False);
        std::vector<XClientMessageEvent> got;
        XEvent ev;
        // XCheckTypedEvent removes a matching event without waiting and leaves other types queued.
        // A second call to Messages() therefore returns only what has come in since the first.
        while (XCheckTypedEvent(dpy, ClientMessage, &ev)) {
            got.push_back(ev.xclient);
        }
        return got;
    }

    Display* dpy = nullptr;
    Window root = None;
    // Set before the root is touched, so that TearDown cleans up even when an assertion ends the
    // test early.
    bool playingWindowManager = false;
    // Built together with the fixture, before SetUp runs, and so also for a test that is then
    // skipped for want of a display.
    LinuxPlatform p;
};

TEST_F(X11Test, TopLevelWindowsInZOrderWithOwnerVisibilityAndPid) {
    const int pid = static_cast<int>(getpid());
    const Window a = Make(true, pid);
    const Window b = Make(true, pid, a);
    // Neither mapped nor given a pid, yet expected in the list, with visible false and pid 0.
    const Window c = Make(false, 0);
    const Window menu = Make(true, pid, None, true);  // override-redirect: not a top-level
    XRaiseWindow(dpy, a);                            // bottom to top: b, c, a (menu above)

    const auto found = Ours({a, b, c, menu});
    // The list runs from top to bottom: a was raised last, c was created after b, and the
    // override-redirect menu is left out.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].id, a);
    EXPECT_EQ(found[1].id, c);
    EXPECT_EQ(found[2].id, b);
    EXPECT_FALSE(found[0].owned);
    // b counts as owned because Make gave it a as its transient-for window.
    EXPECT_TRUE(found[2].owned);
    EXPECT_TRUE(found[0].visible);
    EXPECT_FALSE(found[1].visible);
    EXPECT_EQ(found[0].pid, pid);
    EXPECT_EQ(found[1].pid, 0);
}

TEST_F(X11Test, CloseAsksWindowsThatAcceptDeleteWindow) {
    Atom deleteWindow = Atom_("WM_DELETE_WINDOW");
    const Window polite = Make(true, 0);
    // Announces support for the polite close by listing the atom in WM_PROTOCOLS. The window
    // called plain has no such list and is expected to get no message.
    XSetWMProtocols(dpy, polite, &deleteWindow, 1);
    const Window plain = Make(true, 0);
    XSync(dpy, False);

    p.RequestWindowClose(plain);
    EXPECT_TRUE(Messages().empty());

    p.RequestWindowClose(polite);
    // No input was selected on this window. A ClientMessage sent with an empty event mask goes to
    // the client that created the window, which is this one.
    const auto got = Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, polite);
    EXPECT_EQ(got[0].message_type, Atom_("WM_PROTOCOLS"));
    // By convention the first data item of a WM_PROTOCOLS message names the protocol meant.
    EXPECT_EQ(static_cast<Atom>(got[0].data.l[0]), deleteWindow);
}

TEST_F(X11Test, UnderAWindowManagerItsListAndCloseRequestAreUsed) {
    // Play the window manager: the check window, the stacking list, and the
    // root's redirect, through which _NET_CLOSE_WINDOW reaches us.
    playingWindowManager = true;
    const Window check = Make(false, 0);
    // The check window carries the property pointing to itself, as the root does below. A client
    // can thus tell a live manager from a property left behind by one that has gone.
    SetWindows(check, "_NET_SUPPORTING_WM_CHECK", {check});
    const Window x = Make(true, 11);
    const Window y = Make(true, 22);
    SetWindows(root, "_NET_CLIENT_LIST_STACKING", {x, y});  // bottom to top
    SetWindows(root, "_NET_SUPPORTING_WM_CHECK", {check});
    // With this mask on the root we receive messages sent there for the window manager. The server
    // lets one client at a time hold it, hence the check in SetUp.
    XSelectInput(dpy, root, SubstructureRedirectMask);

    const auto found = Ours({x, y});
    ASSERT_EQ(found.size(), 2u);
    // The property lists x then y from bottom to top, so the platform has to turn it round: y
    // comes first and x, with pid 11, second.
    EXPECT_EQ(found[0].id, y);
    EXPECT_EQ(found[1].pid, 11);

    p.RequestWindowClose(x);
    const auto got = Messages();
    ASSERT_EQ(got.size(), 1u);
    // The message arrives through the root, but its window field names the window to be closed.
    EXPECT_EQ(got[0].window, x);
    EXPECT_EQ(got[0].message_type, Atom_("_NET_CLOSE_WINDOW"));
}

TEST_F(X11Test, PointerMovesInSixtyFourThousandthsOfTheScreen) {
    const int w = DisplayWidth(dpy, DefaultScreen(dpy));
    const int h = DisplayHeight(dpy, DefaultScreen(dpy));
    struct Case {
        int x65536, y65536, x, y;
    };
    // The expected pixel is the value times the screen size over 65536, rounded down and clamped
    // to the screen. On a width of 1024, 32768 gives 512 and 65535 gives 1023; 65536 would give
    // 1024 and is held at 1023, and -10 is held at 0.
    const Case cases[] = {
        {0, 0, 0, 0},
        {32768, 32768, w / 2, h / 2},
        {16384, 49152, w / 4, h * 3 / 4},
        {65535, 65535, w - 1, h - 1},
        {65536, 70000, w - 1, h - 1},
        {-10, -10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x65536) + "," + std::to_string(c.y65536));
        p.MouseMoveAbsolute(c.x65536, c.y65536);
        Window r, child;
        // The starting -1 matches no expected position, so values left unwritten would fail the
        // comparison.
        int rx = -1, ry = -1, wx, wy;
        unsigned int mask;
        XQueryPointer(dpy, root, &r, &child, &rx, &ry, &wx, &wy, &mask);
        EXPECT_EQ(rx, c.x);
        EXPECT_EQ(ry, c.y);
    }
}

TEST_F(X11Test, ClicksAndWheelNotchesReachTheWindowUnderThePointer) {
    const Window w = XCreateSimpleWindow(dpy, root, 0, 0, 200, 200, 0, 0, 0);
    // StructureNotifyMask is needed for the MapNotify awaited below, the button masks for the
    // events being counted.
    XSelectInput(dpy, w, ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XMapRaised(dpy, w);
    XEvent ev;
    // Blocks until the window is really mapped. Clicks sent earlier would go to whatever lay under
    // the pointer then.
    XIfEvent(
        dpy, &ev, [](Display*, XEvent* e, XPointer) -> Bool { return e->type == MapNotify; },
        nullptr);
    p.MouseMoveAbsolute(100, 100);  // a few pixels in, inside the window

    p.MouseLeftDown();
    p.MouseLeftUp();
    p.MouseWheel(240);
    p.MouseWheel(-120);
    p.MouseWheel(60);  // less than a notch: nothing
    p.Beep();

    XSync(dpy, False);
    std::vector<std::pair<int, unsigned int>> got;  // (type, button)
    while (XCheckWindowEvent(dpy, w, ButtonPressMask | ButtonReleaseMask, &ev)) {
        got.emplace_back(ev.type, ev.xbutton.button);
    }
    // One notch is 120 units, and X reports it as a press and release of button 4 (up) or 5
    // (down). So 240 gives two pairs of button 4, -120 one pair of button 5, and 60 adds nothing.
    const std::vector<std::pair<int, unsigned int>> expected = {
        {ButtonPress, 1}, {ButtonRelease, 1}, {ButtonPress, 4}, {ButtonRelease, 4},
        {ButtonPress, 4}, {ButtonRelease, 4}, {ButtonPress, 5}, {ButtonRelease, 5},
    };
    EXPECT_EQ(got, expected);
}

// A plain TEST, since the platform object must be built after DISPLAY has been removed. The
// removal lasts for the rest of the process, so an X11Test run later would be skipped. Apart from
// the empty list, the calls pass by simply returning.
TEST(NoDisplayTest, EverythingFailsSoft) {
    unsetenv("DISPLAY");
    LinuxPlatform p;
    EXPECT_TRUE(p.TopLevelWindows().empty());
    p.RequestWindowClose(42);
    p.MouseMoveAbsolute(1, 1);
    p.MouseLeftDown();
    p.MouseLeftUp();
    p.MouseWheel(120);
    p.Beep();
}

}  // namespace
}  // namespace kal
