#pragma once

#include <QString>

// Which endpoint texts may receive a key.
namespace ai_endpoint {

// Plain http to this machine only: the host is exactly "localhost", an address of 127.0.0.0/8 or ::1,
// and there is no user part (so "http://127.0.0.1@elsewhere" or "http://localhost.example" are not local).
bool isLocalHttp(const QString &endpoint);
// http or https to this machine, with no user part: such a server may go without a key.
bool isLocalEndpoint(const QString &endpoint);
// An https URL with a host.
bool isSecure(const QString &endpoint);
// Either of the two: the rule for saving and testing an endpoint.
bool isAcceptable(const QString &endpoint);

} // namespace ai_endpoint
