/*
 * Makes and resolves gateway API keys. A key is lbk_ followed by 64 hex digits from 32 random
 * bytes. Only its SHA-256, in lowercase hex, reaches the database. A lookup hashes the presented
 * key and reads its tenant from gateway_api_keys.
 */
#include "api_keys.h"

#include "pg_connection.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace api_keys {

namespace {

std::string hex(const unsigned char *bytes, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // The high nibble comes first, so the byte 0x3f gives "3f".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

} // namespace

std::string sha256Hex(const std::string &text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // For SHA-256, EVP_Digest sets length to 32, giving 64 hex digits.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return hex(digest, length);
}

std::string create(PgConnection &db, const std::string &tenant, const std::string &businessName,
                   const std::string &ownerEmail)
{
    if (tenant.empty())
        throw std::invalid_argument("A tenant id is needed");
    unsigned char random[32];
    if (RAND_bytes(random, sizeof random) != 1)
        throw std::runtime_error("No secure random bytes available");
    const std::string key = "lbk_" + hex(random, sizeof random);
    // The tenant row and the key row commit together. ON CONFLICT DO NOTHING leaves an existing
    // tenant's name and email unchanged, so a second key for the same tenant keeps the first
    // details.
    PgTransaction transaction(db);
    db.exec("INSERT INTO tenants (id, business_name, owner_email) VALUES ($1, $2, $3) ON CONFLICT (id) DO "
            "NOTHING",
            {tenant, businessName, ownerEmail});
    // A duplicate hash breaks the primary key, throws PgError and rolls back both inserts.
    db.exec("INSERT INTO gateway_api_keys (key_hash, tenant_id) VALUES ($1, $2)", {sha256Hex(key), tenant});
    transaction.commit();
    return key;
}

std::optional<std::string> tenantOf(PgConnection &db, const std::string &key)
{
    // An empty key is refused without querying the database.
    if (key.empty())
        return std::nullopt;
    return tenantOfHash(db, sha256Hex(key));
}

std::optional<std::string> tenantOfHash(PgConnection &db, const std::string &keyHash)
{
    const PgResult result = db.exec("SELECT tenant_id FROM gateway_api_keys WHERE key_hash = $1", {keyHash});
    if (result.rows() == 0)
        return std::nullopt;
    // key_hash is the primary key, so there is at most one row.
    return result.text(0, 0);
}

} // namespace api_keys
