/*
 * Builds a centred card in a single column: an icon badge, a wrapped bold title and a wrapped
 * muted text, with fixed gaps between them. addAction appends a primary button through the same
 * vertical layout, so buttons stack below the text in the order they are added.
 */
#include "components/empty_state_card.h"

#include "components/app_theme.h"
#include "components/material_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EmptyStateCard::EmptyStateCard(const QString &icon, const QString &title, const QString &text,
                               QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("EmptyStateCard"));
    setProperty("card", true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 44, 40, 44);
    layout->setSpacing(0);

    auto *badge = new QLabel(this);
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(material_icon::pixmap(icon, AppTheme::primary(), 30));
    // A radius of half the 64 px side makes the badge a circle around the 30 px icon.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 32px; border: none;")
                             .arg(AppTheme::primarySoft().name()));
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    layout->addSpacing(18);

    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: %1; border: none;")
                               .arg(AppTheme::text().name()));
    layout->addWidget(heading);
    layout->addSpacing(6);

    auto *body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("text"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    body->setStyleSheet(
        QStringLiteral("font-size: 13px; color: %1; border: none;").arg(AppTheme::mutedText().name()));
    layout->addWidget(body);
}

QPushButton *EmptyStateCard::addAction(const QString &label, std::function<void()> onClick)
{
    auto *button = new QPushButton(label, this);
    button->setObjectName(QStringLiteral("emptyAction"));
    button->setProperty("primary", true);
    button->setCursor(Qt::PointingHandCursor);
    // The lambda owns the moved callback for as long as the connection lasts. The clicked signal's
    // checked argument is not used.
    connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    // The cast holds because the constructor installed a QVBoxLayout on this card. Each added
    // button gets an 18 px gap above it.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->addSpacing(18);
    box->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}
