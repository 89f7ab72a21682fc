/*
 * Classifies endpoint text by parsing it strictly as a URL. Any https URL with a host passes, but
 * plain http passes only toward this machine. A URL with a user part never counts as local.
 */
#include "services/ai/models/ai_endpoint.h"

#include <QHostAddress>
#include <QUrl>

namespace ai_endpoint {

namespace {
QUrl parse(const QString &endpoint)
{
    return QUrl(endpoint.trimmed(), QUrl::StrictMode);
}
} // namespace

bool isLocalEndpoint(const QString &endpoint)
{
    const QUrl url = parse(endpoint);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        !url.userInfo().isEmpty())
        return false;
    const QString host = url.host();
    // Only this exact name counts, and host names are never resolved.
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    if (address == QHostAddress::LocalHostIPv6)
        return true;
    return address.protocol() == QAbstractSocket::IPv4Protocol && (address.toIPv4Address() >> 24) == 127;
}

bool isLocalHttp(const QString &endpoint)
{
    return parse(endpoint).scheme() == QLatin1String("http") && isLocalEndpoint(endpoint);
}

bool isSecure(const QString &endpoint)
{
    const QUrl url = parse(endpoint);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool isAcceptable(const QString &endpoint)
{
    return isSecure(endpoint) || isLocalHttp(endpoint);
}

} // namespace ai_endpoint
