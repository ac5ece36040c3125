#include "X11Session.h"

#include <X11/Xlib.h>

namespace kal {
namespace {

// Windows of other programs can vanish between two requests; the default
// handler would end the whole program on the resulting BadWindow. Callers
// check the results of their requests instead.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

X11Session::~X11Session() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

_XDisplay* X11Session::Get() {
    if (!tried_) {
        tried_ = true;
        display_ = XOpenDisplay(nullptr);
        if (display_ != nullptr) {
            XSetErrorHandler(IgnoreXError);
        }
    }
    return display_;
}

}  // namespace kal
