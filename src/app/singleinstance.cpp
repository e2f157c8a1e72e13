#include "app/singleinstance.h"

#include "common/filenames.h"
#include "common/localfiles.h"
#include "common/videosearch.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <memory>
#include <utility>

namespace {
// A running instance answers at once (its window never blocks), so these only
// guard against a process that hangs.
const int kConnectTimeoutMs = 2000;
const int kAnswerTimeoutMs = 10000;
const int kClaimLockTimeoutMs = 5000;
const QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
// The bytes a path takes in a message: its length and its UTF-16 text.
qint64 messageBytes(const QString &path)
{
    return 4 + 2 * qint64(path.size());
}

// The paths split into messages, each within both bounds; at least one
// message, so that a start without paths still brings the window forward.
QList<QStringList> messagesOf(const QStringList &paths)
{
    QList<QStringList> messages{QStringList()};
    qint64 bytes = 4;
    for (const QString &path : paths) {
        if (messages.last().size() >= kMostPathsInAMessage || bytes + messageBytes(path) > kLargestMessage) {
            messages.append(QStringList());
            bytes = 4;
        }
        messages.last().append(path);
        bytes += messageBytes(path);
    }
    return messages;
}
} // namespace

QString InstanceSocketPath()
{
    return RuntimeFolder() + QStringLiteral("audiolyth.socket");
}

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(const QStringList &paths)
{
    if (RuntimeFolder().isEmpty())
        return true; // nowhere private to meet: every start has its own window
    // Two starts at the same moment must not both find no instance and then
    // replace each other's socket: the look and the listening happen under a lock.
    QLockFile lock(InstanceSocketPath() + QStringLiteral(".lock"));
    lock.tryLock(kClaimLockTimeoutMs);
    if (handOver(paths))
        return false;
    listen();
    return true;
}

bool SingleInstance::handOver(const QStringList &paths)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketPath());
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    QStringList absolute;
    for (const QString &path : paths)
        absolute << AbsolutePath(path);
    QDataStream out(&socket);
    out.setVersion(kStreamVersion);
    // An instance listens there: even if it is too busy to answer in time,
    // the paths are its, and taking its socket would make two windows.
    for (const QStringList &message : messagesOf(UniquePaths(absolute))) {
        out << message;
        if (!socket.waitForBytesWritten(kConnectTimeoutMs) || !socket.waitForReadyRead(kAnswerTimeoutMs))
            break;
        socket.readAll();
    }
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::listen()
{
    const QString path = InstanceSocketPath();
    // Nobody answered there, so a socket file in its place is a crashed instance's.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        delete m_server;
        m_server = nullptr;
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *connection = m_server->nextPendingConnection()) {
            auto message = std::make_shared<IncomingMessage>();
            connect(connection, &QLocalSocket::readyRead, this,
                    [this, connection, message] { readFrom(connection, *message); });
            connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            readFrom(connection, *message);
        }
    });
}

// A message as far as it has arrived. It is read path by path, so that each
// piece of it that arrives costs what it brings.
struct SingleInstance::IncomingMessage
{
    qint64 pathsLeft = -1; // -1: the count has not arrived yet
    qint64 bytes = 0;
    QStringList paths;
};

void SingleInstance::readFrom(QLocalSocket *connection, IncomingMessage &message)
{
    QDataStream in(connection);
    in.setVersion(kStreamVersion);
    for (;;) {
        // A start of the program sends its next message only once this one
        // is answered: more bytes than one message holds are no start's.
        if (message.bytes + connection->bytesAvailable() > kLargestMessage) {
            connection->abort();
            return;
        }
        in.startTransaction();
        if (message.pathsLeft < 0) {
            quint32 count = 0;
            in >> count;
            if (!in.commitTransaction())
                return; // the rest is still on its way
            if (count > quint32(kMostPathsInAMessage)) {
                connection->abort();
                return;
            }
            message.pathsLeft = count;
            message.bytes = 4;
        } else if (message.pathsLeft > 0) {
            QString path;
            in >> path;
            if (!in.commitTransaction())
                return;
            message.bytes += messageBytes(path);
            message.paths.append(path);
            --message.pathsLeft;
        }
        if (message.pathsLeft == 0) {
            const QStringList paths = std::exchange(message, IncomingMessage()).paths;
            connection->write("\n", 1);
            connection->flush();
            emit pathsArrived(paths);
        }
    }
}
