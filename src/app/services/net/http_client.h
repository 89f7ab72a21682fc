#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace net {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP exchange: what to send and how long each phase may take.
struct HttpRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // From sending until the status line and headers have arrived (covers connecting).
    std::chrono::milliseconds headersTimeout{30000};
    // From the headers until the whole body has arrived.
    std::chrono::milliseconds bodyTimeout{30000};
    // From sending until the whole body has arrived, whatever the phases; 0 for none.
    std::chrono::milliseconds totalTimeout{0};
    // A longer body ends the exchange as TooLarge.
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    bool followRedirects = false;
    // When following: how many hops at most. Never from https to http.
    int maxRedirects = 5;

    static HttpRequest get(const QUrl &url);
    static HttpRequest postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields);
    void setHeader(const QByteArray &name, const QByteArray &value);
};

enum class HttpError
{
    None,       // a response arrived, whatever its status
    Timeout,    // a phase took longer than its limit
    Connection, // refused, unreachable, name not found, closed early
    Tls,        // the secure channel could not be set up
    TooLarge,   // the body passed maxBodyBytes
    Cancelled,  // the sink refused a chunk or the download was aborted
    Other,
};

struct HttpResult
{
    int status = 0; // 0 when no response arrived
    HttpHeaders headers;
    QByteArray body;
    HttpError error = HttpError::None;
    QString errorText; // empty when error is None

    bool isSuccess() const { return error == HttpError::None && status >= 200 && status < 300; }
    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray &name) const;
    // "HTTP 404", "timed out after 4000 ms", ...: for messages.
    QString describe() const;
};

// Lets the owner of a running download end it from outside (a "Cancel" button).
class DownloadHandle final
{
public:
    void abort();
    bool isAborted() const { return m_aborted; }

private:
    friend class HttpClient;
    QObject *m_reply = nullptr; // the running reply; cleared when the exchange ends
    bool m_aborted = false;
};

// Receives a download's body chunk by chunk; returning false ends the exchange as Cancelled.
using ChunkSink = std::function<bool(const QByteArray &chunk)>;

// The shared transport: a fresh QNetworkAccessManager per call, closed when the call ends.
// Never throws for network trouble; it is folded into the result.
class HttpClient final
{
public:
    HttpClient() = delete;

    static QCoro::Task<HttpResult> send(HttpRequest request);
    // As send, but a 2xx body goes to `sink` as it arrives and is not kept: maxBodyBytes does not apply,
    // and bodyTimeout limits each pause between chunks instead of the whole body. Other statuses keep
    // their body (up to maxBodyBytes) in the result as send does.
    static QCoro::Task<HttpResult> download(HttpRequest request, ChunkSink sink,
                                            std::shared_ptr<DownloadHandle> handle = {});

    // application/x-www-form-urlencoded, with "+" and every reserved character escaped.
    static QByteArray formEncode(const QList<QPair<QString, QString>> &fields);

private:
    static QCoro::Task<HttpResult> exchange(HttpRequest request, ChunkSink sink,
                                            std::shared_ptr<DownloadHandle> handle);
};

} // namespace net
