/*
 * Builds the full-window page shown when the business data cannot be opened: a fixed-width card
 * centred on the screen. The card holds an error badge, a title, guidance text, the file path, the
 * store's message and a Try again button. Only the button acts; its click is re-emitted as
 * retryRequested(), and the receiver decides what a retry does. Apart from the badge, looks are
 * chosen through the role, muted and card properties rather than per-widget colours.
 */
#include "views/shared/store_error_screen.h"

#include "components/app_theme.h"
#include "components/material_icon.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Small heading above a value, marked with the "caption" role so styling can target it.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("caption"));
    return label;
}

// A button icon with room after it, as the style sets the text right against the icon.
QIcon buttonIcon(const QString &name, int size, qreal dpr)
{
    // The pixmap is gap pixels wider than the icon and scaled by dpr. The icon is drawn at the
    // left, and the transparent strip on the right becomes the space before the text. For example,
    // size 18 at dpr 2 gives 44x36 device pixels, or 22x18 logical, matching setIconSize(22, 18)
    // below.
    const int gap = 4;
    QPixmap pm(QSize(size + gap, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawPixmap(0, 0, material_icon::pixmap(name, Qt::white, size, dpr));
    return QIcon(pm);
}

} // namespace

StoreErrorScreen::StoreErrorScreen(const QString &path, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StoreErrorScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);

    auto *card = new QFrame(this);
    card->setProperty("card", true);
    card->setFixedWidth(560);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(40, 40, 40, 36);
    layout->setSpacing(0);

    // A radius of half the badge size turns the 52 px square into a circle.
    constexpr int kBadge = 52;
    auto *badge = new QLabel(card);
    badge->setFixedSize(kBadge, kBadge);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(AppTheme::errorSoft().name())
                             .arg(kBadge / 2));
    // Passing the label's device pixel ratio renders the 28 px icon at screen resolution, so it
    // stays sharp.
    badge->setPixmap(material_icon::pixmap(QStringLiteral("error_outline"), AppTheme::error(), 28,
                                           badge->devicePixelRatioF()));
    layout->addWidget(badge);
    layout->addSpacing(20);

    auto *title = new QLabel(QStringLiteral("The business data could not be opened"), card);
    title->setObjectName(QStringLiteral("title"));
    title->setProperty("role", QStringLiteral("title"));
    title->setWordWrap(true);
    layout->addWidget(title);
    layout->addSpacing(8);

    auto *intro =
        new QLabel(QStringLiteral("Nothing in the file was changed. Close other copies of the program "
                                  "or restore a backup, then try again."),
                   card);
    intro->setWordWrap(true);
    intro->setProperty("muted", true);
    layout->addWidget(intro);
    layout->addSpacing(24);

    layout->addWidget(caption(QStringLiteral("File"), card));
    layout->addSpacing(6);
    auto *file = new QLabel(path, card);
    file->setObjectName(QStringLiteral("path"));
    file->setProperty("role", QStringLiteral("field"));
    file->setWordWrap(true);
    // Plain text keeps a path or message containing angle brackets from being read as rich text.
    // Mouse selection lets the user copy it.
    file->setTextFormat(Qt::PlainText);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file);
    layout->addSpacing(16);

    layout->addWidget(caption(QStringLiteral("Message"), card));
    layout->addSpacing(6);
    // The message is shown as given, with no prefix or trimming.
    auto *detail = new QLabel(message, card);
    detail->setObjectName(QStringLiteral("message"));
    detail->setProperty("role", QStringLiteral("errorNotice"));
    detail->setWordWrap(true);
    detail->setTextFormat(Qt::PlainText);
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(detail);
    layout->addSpacing(28);

    auto *retry = new QPushButton(QStringLiteral("Try again"), card);
    retry->setObjectName(QStringLiteral("retry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setIcon(buttonIcon(QStringLiteral("refresh"), 18, retry->devicePixelRatioF()));
    // 22 px wide so the 4 px gap baked into the pixmap is kept rather than squeezed out.
    retry->setIconSize(QSize(22, 18));
    connect(retry, &QPushButton::clicked, this, &StoreErrorScreen::retryRequested);
    layout->addWidget(retry, 0, Qt::AlignLeft);

    // Centring in the outer layout keeps the 560 px card in the middle however large the window
    // is.
    outer->addWidget(card, 0, Qt::AlignCenter);
}
