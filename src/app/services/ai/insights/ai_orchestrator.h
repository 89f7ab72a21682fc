#pragma once

#include "core/change_notifier.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

struct AiChatMessage
{
    bool isUser = false;
    QString text; // plain text; may hold line breaks
    QDateTime time;
    std::optional<QString> contextLabel;
    // Key figures in insertion order; empty means none.
    std::vector<std::pair<QString, QString>> figures;
    std::optional<QString> actionLabel;
    std::optional<QString> actionRoute;
    bool isError = false;
    std::optional<QString> retryQuestion;
};

// The business copilot: answers every question from the local ledger by keyword intent; when the cloud
// provider is verified, lets it rephrase the answer (the figures stay the local ones). Holds the
// conversation for the life of the application.
class AiOrchestrator final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiOrchestrator)

public:
    enum class Intent
    {
        todaySales,
        marginExplanation,
        monthProfit,
        overdueReceivables,
        reorderAttention,
        priorityBriefing,
        generalOverview
    };

    static AiOrchestrator &instance();
    static void resetForTesting();

    static QString greetingText();
    static Intent routeIntent(const QString &question);

    QCoro::Task<> ask(QString question);
    void clearConversation();

    const std::vector<AiChatMessage> &conversation() const { return m_conversation; }
    bool isProcessing() const { return m_processing; }

    // The local answer of a question (store errors pass to the caller).
    AiChatMessage localAnswer(const QString &question);
    static QString cloudPrompt(const QString &question, const AiChatMessage &answer);

private:
    AiOrchestrator();

    AiChatMessage answerTodaySales();
    AiChatMessage answerMarginExplanation();
    AiChatMessage answerMonthProfit();
    AiChatMessage answerOverdueReceivables();
    AiChatMessage answerReorderAttention();
    AiChatMessage answerPriorityBriefing();
    AiChatMessage answerGeneralOverview();
    QCoro::Task<AiChatMessage> _synthesizeWithCloudAi(QString question, AiChatMessage answer);

    std::vector<AiChatMessage> m_conversation;
    bool m_processing = false;
};
