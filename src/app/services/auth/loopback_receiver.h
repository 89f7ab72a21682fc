#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// A one-shot HTTP listener on 127.0.0.1 that catches the browser's redirect at the end of an outside
// sign-in and thanks the user in the browser.
class LoopbackReceiver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoopbackReceiver)

public:
    explicit LoopbackReceiver(QObject *parent = nullptr);

    // Listens on a free port of 127.0.0.1.
    bool listen();
    // http://127.0.0.1:<port>/
    QUrl redirectUri() const;

    // The query of the first redirect, or nothing when the time ran out or cancel() was called.
    QCoro::Task<std::optional<QUrlQuery>> waitForRedirect(std::chrono::milliseconds timeout);
    void cancel();

signals:
    void done();

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);

    QTcpServer m_server;
    std::optional<QUrlQuery> m_query;
    bool m_finished = false;
};
