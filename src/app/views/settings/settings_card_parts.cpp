/*
 * Builds the two pieces every settings card shares: muted, wrapping text and a head row laid out
 * into the caller's column. addHead reuses muted for its subtitle, so subtitles and other muted
 * text look the same.
 */
#include "views/settings/settings_card_parts.h"

#include "components/app_theme.h"
#include "components/material_icon.h"
#include "views/shared/entry_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace settings_card {

QLabel *muted(const QString &text, QWidget *parent, int size)
{
    QLabel *label = entry_widgets::text(text, size, 400, AppTheme::mutedText(), parent);
    label->setWordWrap(true);
    return label;
}

// The head is a new row appended to the given column, so it lands at the top only if it is added
// before anything else.
void addHead(QVBoxLayout *into, QWidget *card, const QString &icon, const QString &title,
             const QString &subtitle, QWidget *trailing)
{
    auto *head = new QHBoxLayout();
    head->setSpacing(12);
    auto *mark = material_icon::label(icon, 24, AppTheme::primary(), card);
    mark->setFixedSize(44, 44);
    mark->setAlignment(Qt::AlignCenter);
    // The tint and rounding are appended to the style the icon helper already set, so that style
    // is kept rather than replaced.
    mark->setStyleSheet(
        mark->styleSheet() +
        QStringLiteral("background: %1; border-radius: 12px;").arg(AppTheme::primarySoft().name()));
    head->addWidget(mark, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(entry_widgets::text(title, 17, 700, AppTheme::text(), card));
    // An empty subtitle adds no label, so the title stands alone; the profile card passes none.
    if (!subtitle.isEmpty())
        titles->addWidget(muted(subtitle, card, 13));
    head->addLayout(titles, 1);
    if (trailing)
        head->addWidget(trailing, 0, Qt::AlignTop);
    into->addLayout(head);
}

} // namespace settings_card
