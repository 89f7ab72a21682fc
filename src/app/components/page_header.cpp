/*
 * Lays out a title column beside an optional trailing widget and action button. The subtitle wraps
 * to at most two lines and is hidden when empty. Both optional controls are added after the
 * stretching text column, so they sit at the right of the row.
 */
#include "components/page_header.h"

#include "components/app_theme.h"
#include "components/elided_label.h"
#include "components/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString &title, const QString &subtitle, Options options, QWidget *parent)
    : QWidget(parent)
    , m_title(new ElidedLabel(title, this))
    , m_subtitle(new QLabel(subtitle, this))
{
    setObjectName(QStringLiteral("PageHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    m_title->setObjectName(QStringLiteral("title"));
    QFont f = m_title->font();
    f.setPixelSize(24);
    f.setWeight(QFont::Bold);
    m_title->setFont(f);
    m_title->setColor(AppTheme::text());
    // Expanding horizontally, so the title takes the row's spare width.
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    texts->addWidget(m_title);

    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::mutedText().name()));
    // Two lines at most.
    m_subtitle->setMaximumHeight(m_subtitle->fontMetrics().lineSpacing() * 2 + 4);
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);

    if (options.trailing) {
        // Reparented to the header, which then owns and deletes it.
        options.trailing->setParent(this);
        row->addWidget(options.trailing, 0, Qt::AlignVCenter);
    }
    if (!options.actionLabel.isEmpty()) {
        m_action = new QPushButton(options.actionLabel, this);
        m_action->setObjectName(QStringLiteral("action"));
        m_action->setCursor(Qt::PointingHandCursor);
        m_action->setMinimumHeight(42);
        m_action->setIcon(material_icon::icon(options.actionIcon, Qt::white, 18));
        m_action->setIconSize(QSize(18, 18));
        // Without a handler the button still shows but does nothing; callers can reach it through
        // actionButton().
        if (options.onAction)
            connect(m_action, &QPushButton::clicked, this, options.onAction);
        row->addWidget(m_action, 0, Qt::AlignVCenter);
    }
}

QString PageHeader::title() const
{
    return m_title->text();
}

QString PageHeader::subtitle() const
{
    return m_subtitle->text();
}
