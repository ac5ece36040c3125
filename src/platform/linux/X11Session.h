// Our own connection to the X server, opened on first use. Without a
// display every X11 service of the platform quietly does nothing.
#pragma once

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's own name, declared ahead

namespace kal {

class X11Session {
public:
    X11Session() = default;
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // The display, or nullptr when none can be opened (tried once).
    _XDisplay* Get();

private:
    _XDisplay* display_ = nullptr;
    bool tried_ = false;
};

}  // namespace kal
