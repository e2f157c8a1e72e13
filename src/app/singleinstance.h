#pragma once

// One window for every file opened. The first start of the program for this
// user listens on a local socket in the user's private folder; a later start
// hands its files and folders to that one over the socket, and ends.
//
// What goes over the socket: the later start writes its absolute paths, each
// once, as QStringLists in a QDataStream (Qt 6.0 format), one list of at most
// kMostPathsInAMessage paths and at most kLargestMessage bytes per message;
// the first answers one byte once it has taken a message, the later start
// then sends its next one, and closes the connection after the last answer.

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

constexpr int kMostPathsInAMessage = 100000;
constexpr qint64 kLargestMessage = 8 * 1024 * 1024;

// The socket's path: RuntimeFolder() + "audiolyth.socket".
QString InstanceSocketPath();

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands paths to the instance that already runs and returns false: this
    // start ends. Returns true when no instance answers: this process then
    // listens for later starts (a socket left behind by a crashed instance is
    // replaced). Relative paths count from the working folder.
    bool claim(const QStringList &paths);

signals:
    // A later start's files and folders, as absolute paths (possibly none:
    // the window is to come to the front); one signal per message.
    void pathsArrived(const QStringList &paths);

private:
    bool handOver(const QStringList &paths);
    void listen();
    struct IncomingMessage;
    void readFrom(QLocalSocket *connection, IncomingMessage &message);

    QLocalServer *m_server = nullptr;
};
