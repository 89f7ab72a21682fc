#pragma once

#include "core/change_notifier.h"
#include "services/ai/models/ai_provider_type.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

// The AI configuration: mode, current provider, each provider's endpoint, model, key and connection
// state, the alert switches and the query counter. Settings live in ai_config.json in the support folder;
// keys only in the credential store. Connection states live in memory: after a start nothing is verified.
class AiSettingsService final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiSettingsService)

public:
    static AiSettingsService &instance();
    static void resetForTesting();
    // ai_config.json in the support folder.
    static QString configFilePath();

    struct SaveRequest
    {
        QString apiEndpoint;
        std::optional<QString> apiKey;
        bool enableInventoryAlerts = true;
        bool enablePaymentReminders = true;
        AiMode mode = AiMode::offlineOnly;
        QString modelName;
        AiProviderType provider = AiProviderType::gemini;
    };

    // Loads once; later calls return at once.
    QCoro::Task<> init();
    bool isInitialised() const { return m_initialised; }

    QCoro::Task<> saveSettings(SaveRequest request);
    QCoro::Task<> switchProvider(AiProviderType provider);
    // "" when there is none.
    QCoro::Task<QString> getApiKey(std::optional<AiProviderType> provider = std::nullopt);
    QCoro::Task<> removeApiKey(AiProviderType provider);
    void setConnecting(AiProviderType provider);
    void setConnectionState(AiProviderType provider, AiConnectionState state,
                            std::optional<QString> errorMessage = std::nullopt,
                            std::optional<QString> verifiedModel = std::nullopt);
    void incrementQueryCount();

    AiMode mode() const { return m_mode; }
    AiProviderType currentProvider() const { return m_provider; }
    bool enableInventoryAlerts() const { return m_inventoryAlerts; }
    bool enablePaymentReminders() const { return m_paymentReminders; }
    int monthlyAiQueryCount() const { return m_queryCount; }
    std::optional<QDateTime> lastDataRefresh() const { return m_lastDataRefresh; }

    // Of the current provider.
    AiConnectionState connectionState() const;
    bool hasSavedKey() const { return hasSavedKey(m_provider); }
    bool isCloudVerified() const;
    QString modelName() const { return modelName(m_provider); }
    QString apiEndpoint() const { return apiEndpoint(m_provider); }
    std::optional<QString> lastErrorMessage() const { return slotOf(m_provider).lastError; }
    std::optional<QDateTime> lastVerifiedAt() const { return slotOf(m_provider).lastVerifiedAt; }
    std::optional<QString> verifiedModel() const { return slotOf(m_provider).verifiedModel; }

    // Of any provider.
    bool hasSavedKey(AiProviderType provider) const { return slotOf(provider).keySaved; }
    QString modelName(AiProviderType provider) const;
    QString apiEndpoint(AiProviderType provider) const;
    AiConnectionState storedState(AiProviderType provider) const { return slotOf(provider).state; }

private:
    struct ProviderSlot
    {
        QString endpoint;
        QString model;
        bool keySaved = false;
        QString cachedKey;
        AiConnectionState state = AiConnectionState::notConfigured;
        std::optional<QDateTime> lastVerifiedAt;
        std::optional<QString> verifiedModel;
        std::optional<QString> lastError;
    };

    AiSettingsService();

    ProviderSlot &slotOf(AiProviderType provider) { return m_slots[ai_provider::indexOf(provider)]; }
    const ProviderSlot &slotOf(AiProviderType provider) const
    {
        return m_slots[ai_provider::indexOf(provider)];
    }

    // Reads the file leniently; the old plain key, when there is one.
    std::optional<QString> _readConfigFile(const QString &path);
    QCoro::Task<> _loadKey(AiProviderType provider);
    // True when the file may drop the plain key: the store holds a key for Gemini.
    QCoro::Task<bool> _migrateKey(QString plainKey);
    QCoro::Task<std::optional<QString>> _readStoredKey(AiProviderType provider);
    void _writeConfigFile();

    AiMode m_mode = AiMode::offlineOnly;
    AiProviderType m_provider = AiProviderType::gemini;
    std::array<ProviderSlot, kAllAiProviders.size()> m_slots;
    bool m_inventoryAlerts = true;
    bool m_paymentReminders = true;
    int m_queryCount = 0;
    std::optional<QDateTime> m_lastDataRefresh;
    bool m_initialised = false;
    // The plain key is still in the file and must stay until the store holds it.
    bool m_keepPlainKey = false;
    QString m_plainKey;
};
