#include "singleinstance.h"

#include "functions.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {
// A running instance answers at once (its window never blocks), so these only
// guard against a process that hangs.
const int kConnectTimeoutMs = 2000;
const int kAnswerTimeoutMs = 10000;
const int kClaimLockTimeoutMs = 5000;
const QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
// More than a command line can hold (the system limits one to a few MiB): a
// sender of more is no start of the program.
const qint64 kLargestMessage = 8 * 1024 * 1024;

// Whether what arrived so far can still be a list of paths: the list's count
// comes first, and each path takes at least four bytes.
bool plausibleMessage(QLocalSocket *connection)
{
    if (connection->bytesAvailable() > kLargestMessage)
        return false;
    QDataStream peek(connection->peek(4));
    quint32 count = 0;
    peek >> count;
    return peek.status() != QDataStream::Ok || qint64(count) * 4 <= kLargestMessage;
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
        absolute << QDir::current().absoluteFilePath(path);
    QDataStream out(&socket);
    out.setVersion(kStreamVersion);
    out << absolute;
    // An instance listens there: even if it is too busy to answer in time,
    // the paths are its, and taking its socket would make two windows.
    if (socket.waitForBytesWritten(kConnectTimeoutMs))
        socket.waitForReadyRead(kAnswerTimeoutMs);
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
            connect(connection, &QLocalSocket::readyRead, this, [this, connection] { readFrom(connection); });
            connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            readFrom(connection);
        }
    });
}

void SingleInstance::readFrom(QLocalSocket *connection)
{
    if (!plausibleMessage(connection)) {
        connection->abort();
        return;
    }
    QDataStream in(connection);
    in.setVersion(kStreamVersion);
    in.startTransaction();
    QStringList paths;
    in >> paths;
    if (!in.commitTransaction())
        return; // the rest is still on its way
    connection->write("\n", 1);
    connection->flush();
    emit pathsArrived(paths);
}
