/*
 * Serves canned HTTP/1.1 responses on a loopback port picked by the OS, either plain or over TLS
 * with a self-signed certificate made once per process. Each connection's bytes are buffered on
 * the socket until the headers and the Content-Length body are in. The request is then logged and
 * matched to a handler by exact path, or to the fallback. It is answered once: normally, after a
 * delay, with a hang-up, with a cut body or with a stalled body. Listen first, then build URLs.
 */
#include "support/fake_http_server.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
};

QByteArray pem(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // BIO_get_mem_data returns a pointer into the BIO's buffer with no terminator, so the size is
    // passed explicitly and the bytes are copied before the BIO is freed.
    return QByteArray(data, int(size));
}

// A fresh P-256 key and a self-signed certificate for 127.0.0.1 and localhost, made once per process.
const TestCertificate &testCertificate()
{
    static const TestCertificate made = [] {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
        // Validity runs from an hour before creation to seven days after, and version value 2
        // selects X.509 v3, which the extensions need.
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME *name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        // The issuer is the subject and CA:TRUE is set, so trustTestCertificate can add this
        // certificate as its own CA.
        X509_set_issuer_name(cert.get(), name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
        for (const auto &[nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(cert.get(), ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(cert.get(), key.get(), EVP_sha256());

        std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
        std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
        PEM_write_bio_X509(certBio.get(), cert.get());
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        return TestCertificate{QSslCertificate(pem(certBio.get())), QSslKey(pem(keyBio.get()), QSsl::Ec)};
    }();
    return made;
}

QByteArray reasonFor(int status)
{
    // Only the reason phrase depends on this table; any other status gets a generic word and its
    // number is still sent.
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

QByteArray FakeHttpServer::Request::header(const QByteArray &name) const
{
    // Names compare without regard to case and the first match wins; an absent header gives an
    // empty array.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QUrlQuery FakeHttpServer::Request::form() const
{
    // "+" is a space in form bodies.
    QByteArray text = body;
    // Replacing + before parsing turns literal pluses into spaces, while %2B is left for QUrlQuery
    // to decode.
    text.replace('+', ' ');
    return QUrlQuery(QString::fromLatin1(text));
}

FakeHttpServer::Response FakeHttpServer::Response::json(const QByteArray &body, int status)
{
    Response r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return r;
}

FakeHttpServer::Response FakeHttpServer::Response::text(const QByteArray &body, int status)
{
    Response r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
    return r;
}

FakeHttpServer::Response FakeHttpServer::Response::redirect(const QUrl &location, int status)
{
    Response r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Location"), location.toEncoded()));
    return r;
}

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    m_fallback.status = 404;
    m_fallback.body = "not found";
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpServer::onConnection);
}

FakeHttpServer::~FakeHttpServer() = default;

bool FakeHttpServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

bool FakeHttpServer::listenTls()
{
    // The plain server is replaced outright, along with any socket it was listening on, and the
    // connection signal is wired again for the new server.
    delete m_server;
    auto *server = new QSslServer(this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(testCertificate().certificate);
    config.setPrivateKey(testCertificate().key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(config);
    m_server = server;
    m_tls = true;
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpServer::onConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

void FakeHttpServer::trustTestCertificate()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The check stops repeated calls from adding the certificate twice. The change applies to
    // every later socket in the process that uses the default configuration.
    if (config.caCertificates().contains(testCertificate().certificate))
        return;
    config.addCaCertificate(testCertificate().certificate);
    QSslConfiguration::setDefaultConfiguration(config);
}

QUrl FakeHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port())
                    .arg(pathAndQuery));
}

void FakeHttpServer::on(const QString &path, Response response)
{
    // The response is captured by value, so every request to the path gets the same answer. A
    // later on() for the same path replaces the handler.
    m_handlers.insert(path, [response](const Request &) { return response; });
}

void FakeHttpServer::on(const QString &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void FakeHttpServer::setFallback(Response response)
{
    m_fallback = std::move(response);
}

int FakeHttpServer::requestCount(const QString &path) const
{
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                             [&](const Request &r) { return r.path == path; }));
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Polls every 5 ms while processing events, so sockets and timers keep running. The count
    // covers requests to all paths, including the fallback.
    while (m_requests.size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return m_requests.size() >= count;
}

void FakeHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    // Bytes received so far are kept in a dynamic property on the socket, so a partial request
    // survives between readyRead signals.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    // Lines are split on \n and trimmed, which also strips the \r. The request line splits by
    // spaces into method, target and version.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    request.path = target.path();
    request.query = QUrlQuery(target);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        if (line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // For example, with headers ending at byte 120 and a Content-Length of 30, the request is
    // complete only once 154 bytes have arrived.
    if (buffer.size() < headerEnd + 4 + length) {
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("buffer", QByteArray());
    // readyRead is disconnected once a request is complete, so each connection serves a single
    // request and any later bytes are ignored.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    request.body = buffer.mid(headerEnd + 4, length);
    m_requests.append(request);

    const auto it = m_handlers.constFind(request.path);
    // The handler runs before any delay, so the request count and the handler's side effects show
    // up at once even for delayed answers.
    const Response response = it != m_handlers.constEnd() ? (*it)(request) : m_fallback;
    if (response.delayMs > 0) {
        // The guard drops the answer if the socket was deleted during the delay, for example after
        // the client disconnected.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, this, [this, guard, response] {
            if (guard)
                respond(guard, response);
        });
    } else {
        respond(socket, response);
    }
}

void FakeHttpServer::respond(QTcpSocket *socket, const Response &response)
{
    // hangUp aborts without writing anything, so the client sees a reset connection.
    if (response.hangUp) {
        socket->abort();
        return;
    }
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonFor(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (response.cutBody) {
        // cutBody announces 100 more bytes than it sends and then closes, so the client receives a
        // truncated body.
        out += "Content-Length: " + QByteArray::number(response.body.size() + 100) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += response.body;
        socket->write(out);
        socket->disconnectFromHost();
        return;
    }
    if (response.stallBody) {
        // Promises more than it sends and keeps the connection open.
        out += "Content-Length: " + QByteArray::number(response.body.size() + 100) + "\r\n\r\n";
        out += response.body;
        socket->write(out);
        // The socket is left open with no timer of its own, so the exchange ends only when the
        // client gives up.
        return;
    }
    // The normal path sends the exact Content-Length and then closes; disconnectFromHost waits for
    // pending bytes to be written first.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    socket->write(out);
    socket->disconnectFromHost();
}
