/*
 * Shows a message inside the window without blocking, built on OverlayDialog. The constructor adds
 * the text and one button per entry. A click, Escape, Enter or a direct call all end in choose(),
 * which closes the dialog first and then hands the button text to the callback.
 */
#include "components/message_box.h"

#include "components/app_theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MessageBox::MessageBox(QWidget *anchor, const QString &title, const QString &text, Options options)
    : OverlayDialog(anchor, title, 440, false)
    , m_text(text)
    , m_buttons(options.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : options.buttons)
    , m_onChosen(std::move(options.onChosen))
    , m_dangerous(options.dangerous)
{
    setObjectName(QStringLiteral("MessageBox"));
    auto *label = new QLabel(text, card());
    label->setObjectName(QStringLiteral("messageText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("font-size: 14px; color: %1; background: transparent; border: none;")
                             .arg(AppTheme::mutedText().name()));
    body()->addWidget(label);
    for (int i = 0; i < m_buttons.size(); ++i) {
        const bool last = i == m_buttons.size() - 1;
        QPushButton *button = addButton(m_buttons[i], QStringLiteral("messageButton%1").arg(i), last,
                                        last && options.dangerous);
        // A dangerous last button is never the default, so Enter cannot set off a deletion.
        if (last && !m_dangerous)
            button->setDefault(true);
        connect(button, &QPushButton::clicked, this, [this, text = m_buttons[i]] { choose(text); });
    }
}

MessageBox *MessageBox::show(QWidget *anchor, const QString &title, const QString &text, Options options)
{
    auto *box = new MessageBox(anchor, title, text, std::move(options));
    box->open();
    // Enter takes the default button; the box keeps the focus until it closes.
    box->setFocus();
    return box;
}

void MessageBox::choose(const QString &button)
{
    // The callback is copied before done() schedules the box for deletion, and is then called from
    // this local copy; finished() has already been emitted by then.
    const auto onChosen = m_onChosen;
    // Only the last button counts as Accepted. With {"Cancel", "Delete"}, "Delete" gives Accepted;
    // "Cancel" or the empty text from Escape gives Rejected.
    done(button == m_buttons.last() ? Accepted : Rejected);
    if (onChosen)
        onChosen(button);
}

void MessageBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // With one button, Escape reports that button, so a plain "OK" message reports "OK". With
        // more buttons it reports the empty text.
        choose(m_buttons.size() == 1 ? m_buttons.first() : QString());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_dangerous) {
            choose(m_buttons.last());
            return;
        }
        // On a dangerous box, Enter leaves the switch unhandled and is not passed on, so it does
        // nothing.
        break;
    default:
        OverlayDialog::keyPressEvent(event);
    }
}
