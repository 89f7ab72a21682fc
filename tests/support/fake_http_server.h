#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

// A scripted HTTP/1.1 server on 127.0.0.1 for tests: answers each path with a set response (status,
// headers, body, delay, or hanging up), or from a handler, and records every request it gets.
class FakeHttpServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeHttpServer)

public:
    struct Request
    {
        QByteArray method;
        QString path; // without the query
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
        // The body read as application/x-www-form-urlencoded.
        QUrlQuery form() const;
    };

    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;        // before anything is sent
        bool hangUp = false;    // close the connection without answering
        bool stallBody = false; // send the head and part of the body, then nothing more
        bool cutBody = false;   // promise more than the body, send it, then close the connection

        static Response json(const QByteArray &body, int status = 200);
        static Response text(const QByteArray &body, int status = 200);
        static Response redirect(const QUrl &location, int status = 302);
    };

    using Handler = std::function<Response(const Request &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on a free port of 127.0.0.1; false when no port could be had.
    bool listen();
    // As listen, over TLS with a self-signed certificate for 127.0.0.1 and localhost; url() is then https.
    // trustTestCertificate() makes this process's clients accept it.
    bool listenTls();
    static void trustTestCertificate();
    quint16 port() const { return m_server->serverPort(); }
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    void on(const QString &path, Response response);
    void on(const QString &path, Handler handler);
    // For paths without a script: 404 unless set.
    void setFallback(Response response);

    const QList<Request> &requests() const { return m_requests; }
    int requestCount(const QString &path) const;
    // Runs the event loop until `count` requests have come in or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000);

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Response &response);

    QTcpServer *m_server;
    bool m_tls = false;
    QHash<QString, Handler> m_handlers;
    Response m_fallback;
    QList<Request> m_requests;
};
