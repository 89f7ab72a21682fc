#pragma once

#include "components/toast.h"
#include "services/ai/models/ai_provider_type.h"

#include <QFrame>

#include <qcoro/qcorotask.h>

#include <array>

class ErrorBanner;
class LabeledField;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The AI card of the settings screen: operating mode, provider, endpoint, model and key, the alert
// switches, "Test Connection" and "Save AI Preferences". Choices stay on the card until saved; switching
// provider, removing a key and testing act on the settings at once.
class AiSettingsCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiSettingsCard)

public:
    explicit AiSettingsCard(QWidget *parent = nullptr);

    // The badge text of a state, or of offline mode.
    static QString badgeText(AiMode mode, AiConnectionState state);

    QCoro::Task<> save();
    QCoro::Task<> testConnection();
    QCoro::Task<> selectProvider(AiProviderType provider);
    void selectMode(AiMode mode);
    // Opens the confirmation; the key goes when it is confirmed.
    void askToRemoveKey();

    AiMode selectedMode() const { return m_mode; }
    AiProviderType selectedProvider() const { return m_provider; }
    bool isTesting() const { return m_testing; }
    bool isReplacingKey() const { return m_replacing; }
    // The last message the card showed, and its kind.
    QString lastMessage() const { return m_lastMessage; }
    Toast::Kind lastMessageKind() const { return m_lastKind; }
    bool isLoaded() const { return m_loaded; }

signals:
    // Ends each save, test, switch or removal.
    void actionFinished();

private:
    QCoro::Task<> load();
    QCoro::Task<> removeKey();
    void fillFromService();
    void redraw();
    void rebuildChips();
    void showMessage(const QString &text, Toast::Kind kind);
    QWidget *buildHybridSection();
    QWidget *buildKeyArea();

    AiMode m_mode = AiMode::offlineOnly;
    AiProviderType m_provider = AiProviderType::gemini;
    bool m_testing = false;
    bool m_replacing = false;
    bool m_loaded = false;
    QString m_lastMessage;
    Toast::Kind m_lastKind = Toast::Kind::Info;

    QLabel *m_badge = nullptr;
    QLabel *m_verified = nullptr;
    ErrorBanner *m_error = nullptr;
    QRadioButton *m_offline = nullptr;
    QRadioButton *m_hybrid = nullptr;
    QWidget *m_hybridSection = nullptr;
    std::array<QPushButton *, kAllAiProviders.size()> m_tiles{};
    QLabel *m_configTitle = nullptr;
    QLineEdit *m_endpoint = nullptr;
    QLineEdit *m_model = nullptr;
    QWidget *m_chipHolder = nullptr;
    QHBoxLayout *m_chips = nullptr;
    QStackedWidget *m_keyArea = nullptr;
    LabeledField *m_key = nullptr;
    QPushButton *m_cancelReplace = nullptr;
    QLabel *m_savedKey = nullptr;
    QCheckBox *m_inventoryAlerts = nullptr;
    QCheckBox *m_paymentReminders = nullptr;
    QLabel *m_queryCount = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_save = nullptr;
};
