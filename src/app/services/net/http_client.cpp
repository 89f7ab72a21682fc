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

struct LaterDeleter
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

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

QCoro::Task<HttpResult> HttpClient::send(HttpRequest request)
{
    HttpResult result;
    if (!request.url.isValid() ||
        (request.url.scheme() != QLatin1String("http") && request.url.scheme() != QLatin1String("https"))) {
        result.error = HttpError::Other;
        result.errorText = QStringLiteral("not an http(s) address: %1").arg(request.url.toDisplayString());
        co_return result;
    }

    std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager());
    QNetworkRequest qRequest(request.url);
    qRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                  : QNetworkRequest::ManualRedirectPolicy);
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
        TooLarge
    } ended = Ended::No;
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
        if (ended == Ended::No && r->bytesAvailable() > request.maxBodyBytes) {
            ended = Ended::TooLarge;
            abortLater();
        }
    });
    phase.start(request.headersTimeout);

    if (!r->isFinished())
        co_await qCoro(r, &QNetworkReply::finished);
    phase.stop();
    QObject::disconnect(r, nullptr, &phase, nullptr);

    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (ended == Ended::Timeout) {
        result.error = HttpError::Timeout;
        result.errorText = QStringLiteral("timed out after %1 ms").arg(phaseLimitMs);
    } else if (ended == Ended::TooLarge) {
        result.error = HttpError::TooLarge;
        result.errorText = QStringLiteral("the answer is larger than %1 bytes").arg(request.maxBodyBytes);
    } else if (status.isValid() && status.toInt() > 0) {
        // An HTTP status of any kind is an answer; the caller judges it.
        result.status = status.toInt();
        for (const auto &pair : r->rawHeaderPairs())
            result.headers.append(pair);
        result.body = r->readAll();
        if (result.body.size() > request.maxBodyBytes) {
            result = HttpResult{};
            result.error = HttpError::TooLarge;
            result.errorText = QStringLiteral("the answer is larger than %1 bytes").arg(request.maxBodyBytes);
        }
    } else {
        result.error = errorKind(r->error());
        if (result.error == HttpError::None)
            result.error = HttpError::Other;
        result.errorText = r->errorString();
    }
    co_return result;
}

} // namespace net
