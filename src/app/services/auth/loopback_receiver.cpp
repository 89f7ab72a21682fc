#include "services/auth/loopback_receiver.h"

#include <QTcpSocket>
#include <QTimer>

#include <openssl/crypto.h>
#include <qcoro/qcorosignal.h>

namespace {

// A client that sends more than this without completing its headers is cut off.
constexpr qsizetype kMaxRequestBytes = 16 * 1024;

void answer(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &html)
{
    // Connection: close and disconnectFromHost end the exchange after this one reply, and
    // Content-Length tells the browser where the page ends.
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    response += "Content-Type: text/html; charset=utf-8\r\n";
    response += "Cache-Control: no-store\r\n";
    response += "Connection: close\r\n";
    response += "Content-Length: " + QByteArray::number(html.size()) + "\r\n\r\n";
    response += html;
    socket->write(response);
    socket->disconnectFromHost();
}

QByteArray page(const QByteArray &title, const QByteArray &text)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body style=\"font-family:Inter,Segoe UI,Arial,sans-serif;background:#F7F7FC;"
           "color:#1C1B29;display:flex;align-items:center;justify-content:center;height:100vh;margin:0\">"
           "<div style=\"background:#fff;border:1px solid #E6E4F0;border-radius:16px;padding:32px 40px;"
           "max-width:420px\"><h2 style=\"margin-top:0;color:#6D3DF5\">" +
           title + "</h2><p>" + text + "</p></div></body></html>";
}

} // namespace

LoopbackReceiver::LoopbackReceiver(QString expectedState, QObject *parent)
    : QObject(parent)
    , m_expectedState(std::move(expectedState))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackReceiver::onConnection);
}

bool LoopbackReceiver::listen()
{
    // Port 0 lets the system pick a free port. redirectUri reads that port back, so its value only
    // has meaning after listen succeeds.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackReceiver::redirectUri() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

void LoopbackReceiver::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Each socket deletes itself on disconnect. The timer below uses the socket as its
        // context, so the timer is dropped along with the socket.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A connection that never sends a whole request is dropped.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
    }
}

void LoopbackReceiver::onReadyRead(QTcpSocket *socket)
{
    // Partial data is kept on the socket itself, as a dynamic property, until the blank line that
    // ends the headers arrives.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    if (!buffer.contains("\r\n\r\n")) {
        socket->setProperty("buffer", buffer);
        return;
    }
    // Once the headers are complete, any later data on this socket is ignored.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    // A request line such as "GET /?state=abc HTTP/1.1" splits into three parts. Anything else
    // gives an empty URL, whose path fails the test below.
    const QUrl target = requestLine.size() == 3 ? QUrl(QString::fromLatin1(requestLine[1])) : QUrl();
    // Once a redirect has been taken, every later request gets 404, including a repeat of the same
    // redirect.
    if (requestLine.value(0) != "GET" || target.path() != QLatin1String("/") || m_finished) {
        answer(socket, 404, "Not Found", page("Not found", "There is nothing here."));
        return;
    }
    const QUrlQuery query(target);
    if (!carriesExpectedState(query)) {
        answer(socket, 400, "Bad Request",
               page("Not this sign-in", "This address only takes the answer to the sign-in in progress."));
        return;
    }
    m_query = query;
    m_finished = true;
    m_server.close();
    // The wait ends once the page has gone out: the socket goes with the receiver, and ending sooner
    // would leave the browser with an empty reply.
    connect(socket, &QTcpSocket::disconnected, this, &LoopbackReceiver::finish);
    if (query.hasQueryItem(QStringLiteral("error")))
        answer(socket, 200, "OK",
               page("Sign-in not completed", "You can close this window and return to Korvane Trade Desk."));
    else
        answer(socket, 200, "OK",
               page("Sign-in received", "You can close this window and return to Korvane Trade Desk."));
}

bool LoopbackReceiver::carriesExpectedState(const QUrlQuery &query) const
{
    const QByteArray given = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toUtf8();
    const QByteArray expected = m_expectedState.toUtf8();
    // CRYPTO_memcmp takes the same time wherever the bytes differ. The length test comes first
    // because it needs equal sizes. An empty expected state never matches.
    return !expected.isEmpty() && given.size() == expected.size() &&
           CRYPTO_memcmp(given.constData(), expected.constData(), size_t(expected.size())) == 0;
}

QCoro::Task<std::optional<QUrlQuery>> LoopbackReceiver::waitForRedirect(std::chrono::milliseconds timeout)
{
    // The wait is skipped when done has already fired, so a redirect taken before this call is not
    // missed. After the wait, timed out or not, the server is closed and m_query is returned; it
    // is empty unless a redirect with the state was taken.
    if (!m_done)
        co_await qCoro(this, &LoopbackReceiver::done, timeout);
    m_finished = true;
    m_server.close();
    co_return m_query;
}

void LoopbackReceiver::cancel()
{
    m_finished = true;
    m_server.close();
    finish();
}

void LoopbackReceiver::finish()
{
    if (m_done)
        return;
    m_done = true;
    emit done();
}
