// Follows the tray hosts of the desktop without polling: the X11 tray (the
// owner of the _NET_SYSTEM_TRAY_S<n> selection: its MANAGER announcement on
// the root window, and the owner window's destruction) and the D-Bus tray (a
// StatusNotifierWatcher on the session bus with a host registered with it).
// Each change is told through the callback, on the main thread.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace kal::gui {

class X11TrayWatch;

class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    explicit TrayHostWatch(QObject* parent = nullptr);
    ~TrayHostWatch() override;

    // Called whenever X11TrayPresent() or DBusTrayPresent() may have changed.
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    // False when the X11 display cannot be watched (not on xcb, no connection).
    bool WatchesX11() const { return m_x11 != nullptr; }
    bool X11TrayPresent() const;
    // A StatusNotifierWatcher runs and a host is registered with it. Asked of the
    // bus when the watch starts, then followed from its signals.
    bool DBusTrayPresent() const { return m_dbusPresent; }
    // Registers Qt's icon with the watcher when the watcher does not list it: Qt
    // tells a new watcher of the icon as soon as the watcher's name appears, which
    // can be before the watcher answers.
    void RegisterItemIfMissing();

private slots:
    void OnHostRegistered();
    void OnHostUnregistered();

private:
    void QueryDBusHost();
    void SetDBusPresent(bool present);
    void Changed();

    std::unique_ptr<X11TrayWatch> m_x11;
    QDBusServiceWatcher* m_dbusWatch = nullptr;
    bool m_dbusPresent = false;
    std::function<void()> m_onChange;
};

}  // namespace kal::gui
