#pragma once

#include <optional>
#include <string>

class PgConnection;

// API keys of the gateway: only their SHA-256 is stored, each bound to one tenant.
namespace api_keys {

// A new random key for the tenant (its row in tenants made when missing); the key is returned once and
// never stored.
std::string create(PgConnection &db, const std::string &tenant, const std::string &businessName,
                   const std::string &ownerEmail);

// The tenant the key belongs to, or nothing for an unknown key.
std::optional<std::string> tenantOf(PgConnection &db, const std::string &key);
std::optional<std::string> tenantOfHash(PgConnection &db, const std::string &keyHash);

std::string sha256Hex(const std::string &text);

} // namespace api_keys
