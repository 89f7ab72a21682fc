/*
 * Carries out one HTTP exchange per call on a fresh network manager and turns every outcome into
 * an HttpResult. While the reply runs, the phase timers, the size limit, the optional chunk sink
 * and the optional download handle all write one Ended marker. Once the reply finishes, that
 * marker is read first, then the HTTP status, then the reply's own error. send and download both
 * go through exchange, and download always supplies a handle.
 */
#include "services/net/http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace net {

namespace {

// Deletes through the event loop, so the manager and reply outlive the coroutine frame until
// control returns there.
struct LaterDeleter
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

// Any error not listed becomes Other.
HttpError errorKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return HttpError::None;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpError::Connection;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpError::Timeout;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError::Tls;
    default:
        return HttpError::Other;
    }
}

// Leaves only letters, digits and -._~ unchanged; a space becomes %20 and + becomes %2B.
QByteArray percent(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

HttpRequest HttpRequest::get(const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

HttpRequest HttpRequest::postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields)
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    request.body = HttpClient::formEncode(fields);
    request.setHeader(QByteArrayLiteral("Content-Type"),
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

// Replaces the first header of the same name in any letter case, otherwise appends; setting
// Content-Type after postForm therefore replaces its value instead of adding a second header.
void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResult::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QString HttpResult::describe() const
{
    if (error != HttpError::None)
        return errorText;
    return QStringLiteral("HTTP %1").arg(status);
}

// Example: fields a="1 2" and b="x+y" give a=1%202&b=x%2By; an empty list gives an empty body.
QByteArray HttpClient::formEncode(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &[key, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += percent(key) + '=' + percent(value);
    }
    return out;
}

// Before the exchange has published its reply only the flag is set, and exchange sees it when it
// starts. While the exchange runs, the abort is queued to the reply. Either way the result is
// Cancelled.
void DownloadHandle::abort()
{
    m_aborted = true;
    if (auto *reply = qobject_cast<QNetworkReply *>(m_reply))
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

QCoro::Task<HttpResult> HttpClient::send(HttpRequest request)
{
    co_return co_await exchange(std::move(request), {}, {});
}

QCoro::Task<HttpResult> HttpClient::download(HttpRequest request, ChunkSink sink,
                                             std::shared_ptr<DownloadHandle> handle)
{
    if (!handle)
        handle = std::make_shared<DownloadHandle>();
    co_return co_await exchange(std::move(request), std::move(sink), std::move(handle));
}

QCoro::Task<HttpResult> HttpClient::exchange(HttpRequest request, ChunkSink sink,
                                             std::shared_ptr<DownloadHandle> handle)
{
    HttpResult result;
    // Refuses anything but http and https before any network work, with error Other and status 0.
    if (!request.url.isValid() ||
        (request.url.scheme() != QLatin1String("http") && request.url.scheme() != QLatin1String("https"))) {
        result.error = HttpError::Other;
        result.errorText = QStringLiteral("not an http(s) address: %1").arg(request.url.toDisplayString());
        co_return result;
    }

    std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager());
    QNetworkRequest qRequest(request.url);
    // When following, redirects never go from https to http and stop after maxRedirects hops;
    // otherwise a 3xx answer comes back as the status.
    qRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                  : QNetworkRequest::ManualRedirectPolicy);
    if (request.followRedirects)
        qRequest.setMaximumRedirectsAllowed(request.maxRedirects);
    qRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto &[name, value] : request.headers)
        qRequest.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, LaterDeleter> reply;
    if (request.method == "GET")
        reply.reset(manager->get(qRequest));
    else if (request.method == "POST")
        reply.reset(manager->post(qRequest, request.body));
    else
        reply.reset(manager->sendCustomRequest(qRequest, request.method, request.body));
    QNetworkReply *r = reply.get();

    // Which limit ended the exchange, if one did.
    enum class Ended
    {
        No,
        Timeout,
        TooLarge,
        Cancelled
    } ended = Ended::No;
    // Publishing the reply lets DownloadHandle::abort reach it; a handle already aborted marks the
    // exchange Cancelled from the start.
    if (handle) {
        if (handle->m_aborted)
            ended = Ended::Cancelled;
        handle->m_reply = r;
    }
    const bool streaming = bool(sink);
    QByteArray kept; // a streamed exchange's non-2xx body
    // Records which limit is running, so the timeout message names the right one.
    qint64 phaseLimitMs = request.headersTimeout.count();
    QTimer phase;
    phase.setSingleShot(true);
    phase.setTimerType(Qt::PreciseTimer);
    // Aborting from the event loop, not inside the timer's own signal: the call may end here.
    const auto abortLater = [r] {
        QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(&phase, &QTimer::timeout, r, [&] {
        ended = Ended::Timeout;
        abortLater();
    });
    bool headersSeen = false;
    // Runs once, whichever of metaDataChanged or readyRead comes first, and swaps the headers
    // limit for the body limit.
    const auto headersArrived = [&] {
        if (headersSeen)
            return;
        headersSeen = true;
        phaseLimitMs = request.bodyTimeout.count();
        phase.start(request.bodyTimeout);
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, &phase, headersArrived);
    QObject::connect(r, &QNetworkReply::readyRead, &phase, [&] {
        headersArrived();
        // After a limit or a cancel has ended the exchange, data that arrives before the abort
        // takes effect is ignored.
        if (ended != Ended::No)
            return;
        if (streaming) {
            // A pause between chunks is what the body limit measures here.
            phase.start(request.bodyTimeout);
            const int code = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray chunk = r->readAll();
            if (code >= 200 && code < 300) {
                if (!sink(chunk)) {
                    ended = Ended::Cancelled;
                    abortLater();
                }
            } else if (kept.size() + chunk.size() <= request.maxBodyBytes) {
                kept += chunk;
            }
            return;
        }
        // Unread data stays buffered in the reply until it finishes, so the buffered size is the
        // body size so far.
        if (r->bytesAvailable() > request.maxBodyBytes) {
            ended = Ended::TooLarge;
            abortLater();
        }
    });
    QTimer whole;
    whole.setSingleShot(true);
    QObject::connect(&whole, &QTimer::timeout, r, [&] {
        ended = Ended::Timeout;
        phaseLimitMs = request.totalTimeout.count();
        abortLater();
    });
    // Queued after the handlers are connected, so a handle aborted before sending ends the
    // exchange at once.
    if (ended == Ended::Cancelled)
        abortLater();
    phase.start(request.headersTimeout);
    if (request.totalTimeout.count() > 0)
        whole.start(request.totalTimeout);

    // A reply that has already finished will not emit finished again, so waiting on it would never
    // end.
    if (!r->isFinished())
        co_await qCoro(r, &QNetworkReply::finished);
    phase.stop();
    whole.stop();
    // Cuts the reply's signals to handlers that capture this frame, because the reply lives on
    // until its deferred deletion.
    QObject::disconnect(r, nullptr, &phase, nullptr);
    if (handle) {
        handle->m_reply = nullptr;
        // An abort requested at any point during the exchange overrides a timeout or a completed
        // response.
        if (handle->m_aborted)
            ended = Ended::Cancelled;
    }

    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Limits decide first, then any HTTP status, then the reply's error. If the body phase expires
    // under the defaults, errorText reads "timed out after 30000 ms".
    if (ended == Ended::Timeout) {
        result.error = HttpError::Timeout;
        result.errorText = QStringLiteral("timed out after %1 ms").arg(phaseLimitMs);
    } else if (ended == Ended::Cancelled) {
        result.error = HttpError::Cancelled;
        result.errorText = QStringLiteral("cancelled");
    } else if (ended == Ended::TooLarge) {
        result.error = HttpError::TooLarge;
        result.errorText = QStringLiteral("the answer is larger than %1 bytes").arg(request.maxBodyBytes);
    } else if (status.isValid() && status.toInt() > 0) {
        // An HTTP status of any kind is an answer; the caller judges it.
        result.status = status.toInt();
        for (const auto &pair : r->rawHeaderPairs())
            result.headers.append(pair);
        if (streaming) {
            const QByteArray tail = r->readAll();
            if (result.status >= 200 && result.status < 300) {
                // An empty tail is not offered to the sink; a refusal discards the status and
                // headers gathered so far.
                if (!tail.isEmpty() && !sink(tail)) {
                    result = HttpResult{};
                    result.error = HttpError::Cancelled;
                    result.errorText = QStringLiteral("cancelled");
                }
            } else {
                // The tail fills only the room left: with a 100-byte limit and 80 bytes kept, 20
                // bytes of a 50-byte tail are added.
                result.body = kept + tail.left(qMax<qint64>(0, request.maxBodyBytes - kept.size()));
            }
        } else {
            result.body = r->readAll();
        }
        // Catches data that arrived after the last readyRead check, such as a final chunk that
        // carried the body past the limit.
        if (!streaming && result.body.size() > request.maxBodyBytes) {
            result = HttpResult{};
            result.error = HttpError::TooLarge;
            result.errorText = QStringLiteral("the answer is larger than %1 bytes").arg(request.maxBodyBytes);
        }
    } else {
        result.error = errorKind(r->error());
        // Without a status, the result always carries an error, even when the reply reported none.
        if (result.error == HttpError::None)
            result.error = HttpError::Other;
        result.errorText = r->errorString();
    }
    co_return result;
}

} // namespace net
