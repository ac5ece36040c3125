// How the program meets the desktop session it starts in: which Qt platform it
// runs on (Wayland sessions go through Xwayland when they offer it), what it
// says when a session cannot give it everything, and Qt's own texts in Japanese.
#pragma once

#include <string>
#include <vector>

class QCoreApplication;

namespace kal::gui {

// True in a Wayland session: WAYLAND_DISPLAY given, or XDG_SESSION_TYPE=wayland.
bool IsWaylandSession(const char* waylandDisplay, const char* sessionType);

// The platform to ask Qt for, or "" to leave Qt's own choice. In a Wayland
// session with an X11 display (Xwayland) that is X11 first, falling back to
// Wayland, since closing, maximising and the wheel need X11. An explicit
// QT_QPA_PLATFORM is always left alone. Takes the values of WAYLAND_DISPLAY,
// XDG_SESSION_TYPE, DISPLAY and QT_QPA_PLATFORM.
std::string ChoosePlatform(const char* waylandDisplay, const char* sessionType, const char* display,
                           const char* qpaPlatform);

// The arguments for QApplication: argv as given, plus "-platform NAME" when a
// platform was chosen (an argument, not the environment: the programs that
// the list opens inherit the environment and must keep their own choice).
class AppArguments {
public:
    AppArguments(int argc, char* argv[], const std::string& platform);
    int& Count() { return m_count; }
    char** Values() { return m_pointers.data(); }

private:
    std::vector<std::string> m_storage;
    std::vector<char*> m_pointers;
    int m_count = 0;
};

// The one line said on stderr about what the running platform cannot do, or ""
// when it can do everything. `platformName` is Qt's (xcb, wayland...).
std::string SessionLimitNotice(const std::string& platformName, bool waylandSession, bool x11Display);

// Makes Japanese the default locale and loads Qt's Japanese translations
// (qtbase_ja) into the application; false (after a line on stderr that says
// what to install) when they are missing.
bool LoadQtTranslations(QCoreApplication& app);

}  // namespace kal::gui
