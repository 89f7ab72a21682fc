/*
 * Reports each change of the line edit's text to one callback. With a zero interval it reports at
 * once; otherwise a single-shot timer, restarted by each change, reports the latest text when
 * typing pauses. flush delivers a waiting report early.
 */
#include "components/search_field.h"

#include "components/app_theme.h"
#include "components/material_icon.h"

SearchField::SearchField(const QString &hint, std::function<void(const QString &)> onChanged, QWidget *parent,
                         int debounceMs)
    : QLineEdit(parent)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("SearchField"));
    setPlaceholderText(hint);
    setFixedSize(300, 42);
    setClearButtonEnabled(true);
    addAction(material_icon::icon(QStringLiteral("search"), AppTheme::mutedText(), 18),
              QLineEdit::LeadingPosition);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        if (m_onChanged)
            m_onChanged(text());
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Restarting an active single-shot timer pushes its deadline back, so with 300 ms five
        // quick keys give one call, 300 ms after the fifth.
        if (m_debounce.interval() > 0)
            m_debounce.start();
        else if (m_onChanged)
            m_onChanged(text);
    });
}

void SearchField::flush()
{
    // With nothing waiting, flush does nothing, so a change is never reported twice.
    if (!m_debounce.isActive())
        return;
    m_debounce.stop();
    if (m_onChanged)
        m_onChanged(text());
}
