/*
 * Registers canned replies for the batch and reconcile paths on a fake HTTP server and points a
 * sync configuration at the server's root URL.
 */
#include "support/sync_gateway.h"

#include "support/fake_http_server.h"

NeonSyncConfig acceptingGateway(FakeHttpServer &server)
{
    server.on(QStringLiteral("/api/v1/sync/batch"), FakeHttpServer::Response::json("{}"));
    server.on(QStringLiteral("/api/v1/sync/reconcile"),
              FakeHttpServer::Response::json(R"({"verified":true})"));
    NeonSyncConfig config;
    config.apiUrl = server.url(QStringLiteral("/")).toString();
    return config;
}
