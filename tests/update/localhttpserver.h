#pragma once

// A tiny HTTP server on 127.0.0.1 for the update tests. It answers every
// request with one fixed response and closes the connection, or, when silent,
// accepts the connection and never answers, or, when endless, sends a body
// that never ends until the client goes. It runs on the test's own thread,
// so it only serves while the event loop runs - which is exactly what a wait
// with a responsive window must provide.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class LocalHttpServer
{
public:
    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    bool isListening() const { return m_server.isListening(); }

    // The whole response, status line and headers included.
    void setResponse(const QByteArray &response)
    {
        m_response = response;
        m_silent = false;
        m_endless = false;
    }
    // A response with status 200, Content-Length and the body.
    void setBody(const QByteArray &body) { setResponse(Response("200 OK", body)); }
    // Status line, headers without a length, start, then spaces for ever.
    void setEndlessResponse(const QByteArray &status, const QByteArray &start)
    {
        setResponse("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + start);
        m_endless = true;
    }
    // Accepts connections and reads requests, but never answers.
    void setSilent() { m_silent = true; }
    // Answers only this long after the request arrived.
    void setDelay(int ms) { m_delayMs = ms; }

    QString url(const QString &path = QStringLiteral("/updates/audiolyth/version.ini")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // Heads (request line and headers) of the requests received so far.
    const QList<QByteArray> &requests() const { return m_requests; }
    // Connections accepted and not yet closed by the client.
    int openConnections() const { return m_open; }

    static QByteArray Response(const QByteArray &status, const QByteArray &body,
                               const QByteArray &extraHeaders = QByteArray())
    {
        return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_open;
            auto *buffer = new QByteArray;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                m_requests.append(buffer->left(end));
                buffer->clear();
                if (m_silent)
                    return;
                const QByteArray response = m_response;
                if (m_endless) {
                    socket->write(response);
                    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                        const QByteArray filler(16 * 1024, ' ');
                        if (socket->state() == QAbstractSocket::ConnectedState
                            && socket->bytesToWrite() < filler.size())
                            socket->write(filler);
                    });
                    return;
                }
                QTimer::singleShot(m_delayMs, socket, [socket, response] {
                    socket->write(response);
                    socket->disconnectFromHost();
                });
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, buffer] {
                --m_open;
                delete buffer;
                socket->deleteLater();
            });
        }
    }

    QByteArray m_response = Response("200 OK", "Version=1.2.0.0\r\n");
    bool m_silent = false;
    bool m_endless = false;
    int m_delayMs = 0;
    QList<QByteArray> m_requests;
    int m_open = 0;
    QTcpServer m_server; // last, so that its connections close while the rest still exists
};
