// Synthetic pointer input through the XTest extension, and the bell.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "LinuxPlatform.h"
#include "X11Session.h"

namespace kal {
namespace {

// Events are flushed at once so they arrive in order with what follows.
void FakeButton(Display* dpy, unsigned int button, bool press) {
    XTestFakeButtonEvent(dpy, button, press ? True : False, CurrentTime);
    XSync(dpy, False);
}

// Scales 0..65536 to a pixel: with size 1920, 32768 gives 960, and 65536 gives 1920, which is
// clamped to 1919. The product is 64-bit because it can exceed an int. The inner max keeps the
// clamp's bounds in order for a size of 0.
int ToPixel(int v65536, int size) {
    const std::int64_t pixel = static_cast<std::int64_t>(v65536) * size / 65536;
    return static_cast<int>(std::clamp<std::int64_t>(pixel, 0, std::max(size - 1, 0)));
}

// Null without a display or without the XTest extension; the pointer methods then do nothing.
Display* XTestDisplay(X11Session& session) {
    Display* dpy = session.Get();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (dpy == nullptr || !XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
        return nullptr;
    }
    return dpy;
}

}  // namespace

void LinuxPlatform::MouseMoveAbsolute(int x65536, int y65536) {
    Display* dpy = XTestDisplay(*x11_);
    if (dpy == nullptr) {
        return;
    }
    const int screen = DefaultScreen(dpy);
    const int x = ToPixel(x65536, DisplayWidth(dpy, screen));
    const int y = ToPixel(y65536, DisplayHeight(dpy, screen));
    XTestFakeMotionEvent(dpy, screen, x, y, CurrentTime);
    XSync(dpy, False);
}

// Press and release are separate calls, so moves between them drag.
void LinuxPlatform::MouseLeftDown() {
    if (Display* dpy = XTestDisplay(*x11_)) {
        FakeButton(dpy, 1, true);
    }
}

void LinuxPlatform::MouseLeftUp() {
    if (Display* dpy = XTestDisplay(*x11_)) {
        FakeButton(dpy, 1, false);
    }
}

void LinuxPlatform::MouseWheel(int delta) {
    Display* dpy = XTestDisplay(*x11_);
    if (dpy == nullptr) {
        return;
    }
    // One wheel notch is 120; X reports notches as presses of buttons 4 and 5.
    const unsigned int button = delta > 0 ? 4 : 5;
    // Division drops part notches: 300 gives two clicks, -120 one click of button 5, and 119 none.
    const int clicks = std::abs(delta / 120);
    for (int i = 0; i < clicks; ++i) {
        FakeButton(dpy, button, true);
        FakeButton(dpy, button, false);
    }
}

void LinuxPlatform::Beep() {
    // The bell belongs to the core protocol, so this works without XTest.
    if (Display* dpy = x11_->Get()) {
        XBell(dpy, 0);
        XFlush(dpy);
    }
}

}  // namespace kal
