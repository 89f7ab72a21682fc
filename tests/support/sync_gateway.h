#pragma once

#include "services/sync/neon_sync_client.h"

class FakeHttpServer;

// Makes a listening `server` a sync gateway that accepts every batch and verifies every tenant; returns
// the configuration that reaches it.
NeonSyncConfig acceptingGateway(FakeHttpServer &server);
