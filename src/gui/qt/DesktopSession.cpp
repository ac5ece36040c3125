/*
 * Turns the session's environment values into a Qt platform choice, the argument list that carries
 * it and a notice about limits, and sets up Japanese Qt texts. ChoosePlatform and AppArguments
 * belong before the application object, as Qt reads -platform while constructing it;
 * LoadQtTranslations needs that object.
 */
#include "DesktopSession.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace kal::gui {

namespace {
// A variable set to an empty string counts as unset.
bool Given(const char* value) { return value != nullptr && *value != '\0'; }
}  // namespace

bool IsWaylandSession(const char* waylandDisplay, const char* sessionType) {
    return Given(waylandDisplay) || (Given(sessionType) && std::string(sessionType) == "wayland");
}

std::string ChoosePlatform(const char* waylandDisplay, const char* sessionType, const char* display,
                           const char* qpaPlatform) {
    // An empty result adds no argument, so Qt reads QT_QPA_PLATFORM itself.
    if (Given(qpaPlatform)) return {};
    // X11 first, Wayland when the X11 display does not answer.
    if (IsWaylandSession(waylandDisplay, sessionType) && Given(display)) return "xcb;wayland";
    return {};
}

AppArguments::AppArguments(int argc, char* argv[], const std::string& platform) {
    for (int i = 0; i < argc; ++i) m_storage.emplace_back(argv[i]);
    if (!platform.empty()) {
        m_storage.emplace_back("-platform");
        m_storage.push_back(platform);
    }
    // Pointers are taken only once m_storage is complete: a later push_back could move the strings
    // and leave them dangling.
    for (std::string& s : m_storage) m_pointers.push_back(s.data());
    // The closing null is not counted, as in argv: one given argument plus a platform makes a
    // count of 3 and four pointers.
    m_count = static_cast<int>(m_storage.size());
    m_pointers.push_back(nullptr);
}

std::string SessionLimitNotice(const std::string& platformName, bool waylandSession, bool x11Display) {
    // The platform name is checked too, since Qt can be running on Wayland with neither session
    // variable set.
    if (!waylandSession && platformName != "wayland") return {};
    const std::string how = platformName == "wayland" ? "as a native Wayland program" : "through Xwayland";
    if (!x11Display) {
        return "kalvoreth: Wayland session without an X11 display: running " + how +
               ". Closing programs' windows (CLOSE lines), opening list entries maximised (WMAX) and "
               "sending the mouse wheel (W lines) cannot work. Start it with DISPLAY set to the "
               "session's Xwayland display to have them for X11 programs.";
    }
    return "kalvoreth: Wayland session: running " + how +
           ". Closing windows (CLOSE lines), maximising them (WMAX) and the mouse wheel (W lines) "
           "work for X11 programs only; they cannot reach the windows of native Wayland programs.";
}

bool LoadQtTranslations(QCoreApplication& app) {
    // Sizes, dates and file types in Qt's dialogs follow the default locale, whatever
    // the system's: the program speaks Japanese only.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Owned by the application, because installTranslator does not take ownership and the
    // translator must outlive this call.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"), folder)) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    std::fprintf(stderr,
                 "kalvoreth: Qt's Japanese texts (qtbase_ja.qm) are not in %s: Qt's own dialogs and menus "
                 "show English. Install the package qt6-translations-l10n (scripts/deps.sh run does).\n",
                 folder.toLocal8Bit().constData());
    return false;
}

}  // namespace kal::gui
