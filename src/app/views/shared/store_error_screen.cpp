#include "views/shared/store_error_screen.h"

#include "core/app_theme.h"
#include "views/shared/material_icon.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StoreErrorScreen::StoreErrorScreen(const QString &path, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StoreErrorScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);

    auto *card = new QFrame(this);
    card->setProperty("card", true);
    card->setFixedWidth(560);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 12);
    shadow->setColor(QColor(76, 37, 201, 28));
    card->setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(36, 36, 36, 32);
    layout->setSpacing(14);

    auto *badge = new QLabel(card);
    badge->setFixedSize(56, 56);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #FDECEF; border-radius: 28px;"));
    badge->setPixmap(material_icon::pixmap(QStringLiteral("error_outline"), AppTheme::error(), 30));
    layout->addWidget(badge);

    auto *title = new QLabel(QStringLiteral("The business data could not be opened"), card);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    title->setWordWrap(true);
    layout->addWidget(title);

    auto *intro = new QLabel(QStringLiteral("Nothing in the file was changed. Close other copies of the program "
                                            "or restore a backup, then try again."),
                             card);
    intro->setWordWrap(true);
    intro->setProperty("muted", true);
    layout->addWidget(intro);

    auto *fileCaption = new QLabel(QStringLiteral("File"), card);
    fileCaption->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 6px;"));
    layout->addWidget(fileCaption);
    auto *file = new QLabel(path, card);
    file->setObjectName(QStringLiteral("path"));
    file->setWordWrap(true);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    file->setStyleSheet(QStringLiteral("background: #F7F7FC; border-radius: 8px; padding: 8px 10px;"));
    layout->addWidget(file);

    auto *messageCaption = new QLabel(QStringLiteral("Message"), card);
    messageCaption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(messageCaption);
    auto *detail = new QLabel(message, card);
    detail->setObjectName(QStringLiteral("message"));
    detail->setWordWrap(true);
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detail->setProperty("error", true);
    layout->addWidget(detail);

    auto *retry = new QPushButton(QStringLiteral("Try again"), card);
    retry->setObjectName(QStringLiteral("retry"));
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, &StoreErrorScreen::retryRequested);
    layout->addSpacing(6);
    layout->addWidget(retry, 0, Qt::AlignLeft);

    outer->addWidget(card);
}
