/*
 * Shows the opening screen: a fixed 440 px card centred in the window with the logo, the
 * application name from AppConfig and a tagline. The logo goes through LogoView, which rescales
 * the source image at paint time to the widget's device pixels instead of using a pre-scaled
 * pixmap.
 */
#include "views/shared/welcome_screen.h"

#include "components/app_theme.h"
#include "core/app_config.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The logo drawn at the screen's own resolution, so it stays sharp when scaled down.
class LogoView final : public QWidget
{
public:
    LogoView(const QString &path, int size, QWidget *parent)
        : QWidget(parent)
        , m_image(path)
    {
        setFixedSize(size, size);
    }

protected:
    // Rescales only when the device-pixel target size changes (first paint, resize, or a move to a
    // screen with another ratio) and caches the result in m_scaled. If the file is missing or
    // unreadable, m_image stays null and the widget paints nothing. For example, 88 px at ratio 2
    // scales to fit within 176x176, then draws into the 88 px rect.
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize target = size() * devicePixelRatioF();
        if (m_scaled.size() != target)
            m_scaled = m_image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(rect(), m_scaled);
    }

private:
    QImage m_image;
    QImage m_scaled;
};

} // namespace

WelcomeScreen::WelcomeScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomeScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);

    auto *card = new QFrame(this);
    card->setProperty("card", true);
    card->setFixedWidth(440);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(40, 44, 40, 44);
    layout->setSpacing(0);

    auto *logo = new LogoView(AppTheme::assetFile(QStringLiteral("assets/logo.png")), 88, card);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(24);

    auto *name = new QLabel(AppConfig::appName(), card);
    name->setObjectName(QStringLiteral("name"));
    name->setProperty("role", QStringLiteral("display"));
    name->setAlignment(Qt::AlignCenter);
    // Word wrap lets a long application name break inside the fixed card width.
    name->setWordWrap(true);
    layout->addWidget(name);
    layout->addSpacing(6);

    auto *tagline = new QLabel(QStringLiteral("Business Management Software"), card);
    tagline->setObjectName(QStringLiteral("tagline"));
    tagline->setProperty("muted", true);
    tagline->setAlignment(Qt::AlignCenter);
    layout->addWidget(tagline);

    outer->addWidget(card, 0, Qt::AlignCenter);
}
