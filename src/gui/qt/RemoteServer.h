// The running copy's end of the command socket, in the window's event loop:
// it takes each connection of the same user, reads its request without
// blocking, and hands it on with a way to answer later (a command may wait
// for the user's answer in the window).
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QSocketNotifier;

namespace kal::gui {

class RemoteServer : public QObject {
public:
    using Answer = std::function<void(const std::string& replyBytes)>;
    using Handler = std::function<void(const std::string& request, Answer answer)>;

    // Takes over `listenFd` (from remote_socket::Listen) and removes `path` at the end.
    RemoteServer(int listenFd, std::string path, Handler handler, QObject* parent = nullptr);
    ~RemoteServer() override;

private:
    void AcceptAll();

    int m_fd;
    std::string m_path;
    Handler m_handler;
    QSocketNotifier* m_notifier;
};

}  // namespace kal::gui
