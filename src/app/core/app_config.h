#pragma once

#include <QString>

#include <optional>

// The process-wide configuration read once from `.env` in the working folder.
class AppConfig final
{
public:
    AppConfig() = delete;

    // Loads `.env` from the current working folder; a second call reads nothing.
    static void init();
    // Same, from a given file (the start-up path uses ".env").
    static void initFromFile(const QString &path);
    static bool isLoaded();

    static QString appEnv();  // lower-cased, "production" by default
    static QString appName(); // "Korvane Trade Desk" by default
    static std::optional<QString> cloudSyncApiUrl();
    static std::optional<QString> cloudSyncApiKey();
    static std::optional<QString> databaseUrl();
    static std::optional<QString> updateManifestUrlProduction();
    static std::optional<QString> updateManifestUrlTest();
    static std::optional<QString> adminInitialPassword();

    // Any key the file set (for settings that later features read by their key name).
    static std::optional<QString> value(const QString &key);

    static bool isTest();
    static QString windowTitle();

    static void resetForTesting();
};
