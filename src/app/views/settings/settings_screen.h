#pragma once

#include <QWidget>

#include <functional>

class AiSettingsCard;
class SyncSettingsCard;
class UpdateSettingsCard;

// Settings & Administration: the page heading, language, business profile, the cloud copy and the data file,
// the AI configuration and updates,
// in one scrolling column of cards.
class SettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    using Navigate = std::function<void(const QString &)>;

    explicit SettingsScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);

    SyncSettingsCard *syncCard() const { return m_syncCard; }
    AiSettingsCard *aiCard() const { return m_aiCard; }
    UpdateSettingsCard *updateCard() const { return m_updateCard; }

private:
    SyncSettingsCard *m_syncCard;
    AiSettingsCard *m_aiCard;
    UpdateSettingsCard *m_updateCard;
};
