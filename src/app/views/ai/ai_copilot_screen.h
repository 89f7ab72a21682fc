#pragma once

#include "views/ai/ai_screen_parts.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
struct AiChatMessage;

// "/ai_copilot": the conversation with the business copilot (kept by the orchestrator, so it outlives
// the screen), suggestion chips and the input row. Every message is plain text.
class AiCopilotScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiCopilotScreen)

public:
    using Navigate = ai_parts::Navigate;

    static const QStringList &suggestions();
    // The chip's text: "Offline Safe Mode", "Cloud Verified (Gemini)" or the connection state's label.
    static QString modeLabel();

    explicit AiCopilotScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);

    // Sends `text`, or the trimmed field text when empty.
    void send(const QString &text = {});
    QLineEdit *input() const { return m_input; }
    QPushButton *sendButton() const { return m_send; }
    QLabel *modeChip() const { return m_modeChip; }
    QWidget *notice() const { return m_notice; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The question field takes the keys, so typing starts a question at once.
    void showEvent(QShowEvent *event) override;

private:
    int bubbleWidth() const;
    void redrawConversation();
    void redrawMode();
    QWidget *bubble(const AiChatMessage &message);
    void choose(const AiChatMessage &message);

    Navigate m_onNavigate;
    QLabel *m_modeChip;
    QWidget *m_notice;
    QLabel *m_noticeText;
    QList<QPushButton *> m_chips;
    QScrollArea *m_scroll;
    QWidget *m_messages;
    QVBoxLayout *m_messageColumn;
    QWidget *m_thinking;
    QLineEdit *m_input;
    QPushButton *m_send;
};
