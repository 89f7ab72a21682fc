#pragma once

#include "components/overlay_dialog.h"

#include <QStringList>

#include <functional>

struct MessageBoxOptions
{
    QStringList buttons = {QStringLiteral("OK")}; // the last is the default and primary one
    bool dangerous = false; // the last button in red (deletions); Enter does not take it
    std::function<void(const QString &button)> onChosen = {};
};

// A short message with buttons, drawn inside the window. It does not block: the choice arrives through
// the callback (and finished()), so tests and screens go on running while it is shown.
class MessageBox final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBox)

public:
    using Options = MessageBoxOptions;

    // Shows the message over the window of `anchor`. Escape and the backdrop choose nothing (an empty
    // text) when there is more than one button, else the only one.
    static MessageBox *show(QWidget *anchor, const QString &title, const QString &text, Options options = {});

    QString text() const { return m_text; }
    QStringList buttonTexts() const { return m_buttons; }
    // Chooses a button as a click would.
    void choose(const QString &button);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    MessageBox(QWidget *anchor, const QString &title, const QString &text, Options options);

    QString m_text;
    QStringList m_buttons;
    std::function<void(const QString &)> m_onChosen;
    bool m_dangerous;
};
