#include "RemoteServer.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <unistd.h>

#include "RemoteSocket.h"

namespace kal::gui {
namespace {

// A caller that has not finished its request in this time is dropped.
constexpr int kRequestMs = 5000;

// One connection: reads the request, then waits for its answer.
class Connection : public QObject {
public:
    Connection(int fd, bool sameUser, const RemoteServer::Handler& handler, QObject* parent)
        : QObject(parent), m_fd(fd), m_sameUser(sameUser), m_handler(handler), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] {
            if (m_notifier->isEnabled()) Drop();
        });
        timer->start(kRequestMs);
    }
    ~Connection() override {
        if (m_fd >= 0) ::close(m_fd);
    }

private:
    void OnReadable() {
        const int rc = remote_socket::ReadSome(m_fd, m_request);
        if (rc == 0) return;
        m_notifier->setEnabled(false);
        if (rc < 0) {
            Drop();
            return;
        }
        QPointer<Connection> self(this);
        const RemoteServer::Answer answer = [self](const std::string& reply) {
            if (!self) return;
            remote_socket::WriteAndClose(self->m_fd, reply);
            self->m_fd = -1;
            self->deleteLater();
        };
        // Only this program's user may arm, cancel or ask.
        if (!m_sameUser) return answer(remote_socket::kRefusedReply);
        m_handler(m_request, answer);
    }
    void Drop() {
        m_notifier->setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
        deleteLater();
    }

    int m_fd;
    bool m_sameUser;
    const RemoteServer::Handler& m_handler;
    QSocketNotifier* m_notifier;
    std::string m_request;
};

}  // namespace

RemoteServer::RemoteServer(int listenFd, std::string path, Handler handler, QObject* parent)
    : QObject(parent), m_fd(listenFd), m_path(std::move(path)), m_handler(std::move(handler)),
      m_notifier(new QSocketNotifier(listenFd, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { AcceptAll(); });
    // Callers that came while the program was starting wait in the backlog.
    QTimer::singleShot(0, this, [this] { AcceptAll(); });
}

RemoteServer::~RemoteServer() {
    // The connections, children of this object, close with it; an answer still to
    // come finds its connection gone and is dropped.
    m_notifier->setEnabled(false);
    remote_socket::StopListening(m_fd, m_path);
}

void RemoteServer::AcceptAll() {
    for (;;) {
        bool sameUser = false;
        const int fd = remote_socket::Accept(m_fd, sameUser);
        if (fd < 0) return;
        new Connection(fd, sameUser, m_handler, this);
    }
}

}  // namespace kal::gui
