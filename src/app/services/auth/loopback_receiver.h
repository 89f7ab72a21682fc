#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QTcpSocket;

// A one-shot HTTP listener on 127.0.0.1 that catches the browser's redirect at the end of an outside
// sign-in and tells the user in the browser how it went. Any local program can reach the port, so only a
// redirect that carries the sign-in's state ends the wait; others are turned away.
class LoopbackReceiver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoopbackReceiver)

public:
    explicit LoopbackReceiver(QString expectedState, QObject *parent = nullptr);

    // Listens on a free port of 127.0.0.1.
    bool listen();
    // http://127.0.0.1:<port>/
    QUrl redirectUri() const;

    // The query of the redirect with the expected state, once the browser has its page; nothing when the
    // time ran out or cancel() was called.
    QCoro::Task<std::optional<QUrlQuery>> waitForRedirect(std::chrono::milliseconds timeout);
    void cancel();

signals:
    void done();

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    bool carriesExpectedState(const QUrlQuery &query) const;
    void finish();

    QString m_expectedState;
    QTcpServer m_server;
    std::optional<QUrlQuery> m_query;
    bool m_finished = false; // no more redirects are taken
    bool m_done = false;     // the wait is over
};
