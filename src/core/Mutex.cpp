#include "IMutex.h"

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace {

// The one request a later start sends to the running instance.
constexpr char kRaiseRequest[] = "raise\n";
// Long enough for a busy first instance to accept; short enough that a hanging one
// does not hold the second start for long.
constexpr int kRequestTimeoutMs = 2000;

// The user's private runtime folder (mode 0700), so the name is per user log-on.
QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

QString serverPath(const QString &name)
{
    return runtimeFolder() + QLatin1Char('/') + name;
}

QString lockPath(const QString &name)
{
    return serverPath(name) + QStringLiteral(".lock");
}

// Reads one request line from a later start. Anything else is dropped, and a peer that
// sends more than a request's worth without a line end is cut off.
void serveConnection(QLocalSocket *socket)
{
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto readRequest = [socket] {
        if (socket->canReadLine()) {
            const QByteArray line = socket->readLine(sizeof kRaiseRequest);
            if (line == kRaiseRequest)
                Q_EMIT SingleInstanceNotifier::instance()->raiseRequested();
            socket->disconnectFromServer();
        } else if (socket->bytesAvailable() >= qint64(sizeof kRaiseRequest)) {
            socket->abort();
        }
    };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, readRequest);
    // The request may have arrived before the connection was taken up.
    readRequest();
}

// Asks the instance that holds the name to bring its main window to the front. An
// instance that does not answer is left alone: the second start ends either way.
void askRunningInstanceToRaise(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath(name));
    if (!socket.waitForConnected(kRequestTimeoutMs))
        return;
    socket.write(kRaiseRequest);
    socket.waitForBytesWritten(kRequestTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kRequestTimeoutMs);
}

} // namespace

class Mutex : public IMutex
{
public:
    void release() override;
    // True when this process now holds the name; false when another instance does.
    bool acquire(const QString &name);

private:
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

bool Mutex::acquire(const QString &name)
{
    auto lock = std::make_unique<QLockFile>(lockPath(name));
    // A lock is stale only when its owner process is gone (a crash); the age of a lock
    // says nothing, since the first instance holds it for its whole run.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            askRunningInstanceToRaise(name);
            return false;
        }
        // The runtime folder cannot hold the lock: running unguarded is better than
        // refusing to start at all.
        return true;
    }
    m_lock = std::move(lock);

    // A crashed instance leaves its socket file behind; the lock says it is ours now.
    QLocalServer::removeServer(serverPath(name));
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer *server = m_server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket *socket = server->nextPendingConnection())
            serveConnection(socket);
    });
    // Without the server later starts still end; they just cannot raise this window.
    server->listen(serverPath(name));
    return true;
}

void Mutex::release()
{
    m_server.reset();
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    delete this;
}

ReleasePtr<IMutex> createMutex(const QString &name)
{
    auto *mutex = new Mutex;
    if (!mutex->acquire(name)) {
        mutex->release();
        return nullptr;
    }
    return ReleasePtr<IMutex>(mutex);
}

SingleInstanceNotifier *SingleInstanceNotifier::instance()
{
    // Never deleted: connections to it may outlive every other object of the run.
    static auto *notifier = new SingleInstanceNotifier;
    return notifier;
}
