/*
 * Builds a gradient strip holding an update icon, an elided message, a View & Install button that
 * opens the update dialog, and a close button that asks UpdateService to remind later. The banner
 * listens to the service's changed signal and redraws from its state, showing itself only while an
 * update is available, a manifest is present and no reminder was requested.
 */
#include "components/update_banner.h"

#include "components/app_theme.h"
#include "components/elided_label.h"
#include "components/material_icon.h"
#include "components/update_dialog.h"
#include "services/updater/update_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

UpdateBanner::UpdateBanner(QWidget *parent)
    : QWidget(parent)
    , m_text(new ElidedLabel({}, this))
    , m_view(new QPushButton(QStringLiteral("View && Install"), this))
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("updateBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(material_icon::label(QStringLiteral("system_update"), 20, Qt::white, this));
    m_text->setObjectName(QStringLiteral("updateBannerText"));
    m_text->setColor(Qt::white);
    QFont font = m_text->font();
    font.setWeight(QFont::DemiBold);
    m_text->setFont(font);
    row->addWidget(m_text, 1);

    // The doubled ampersand in the button text shows one literal "&" instead of marking a shortcut
    // letter.
    m_view->setObjectName(QStringLiteral("viewAndInstall"));
    m_view->setCursor(Qt::PointingHandCursor);
    m_view->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 8px;"
                       " padding: 6px 14px; font-weight: 700; min-height: 0; }"
                       "QPushButton:hover { background: %2; }")
            .arg(AppTheme::primary().name(), AppTheme::primarySoft().name()));
    // The banner itself is the anchor handed to the dialog.
    connect(m_view, &QPushButton::clicked, this, [this] { showUpdateDialog(this); });
    row->addWidget(m_view);

    m_close->setObjectName(QStringLiteral("remindMeLater"));
    m_close->setToolTip(QStringLiteral("Remind Me Later"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIcon(material_icon::icon(QStringLiteral("close"), Qt::white, 18));
    m_close->setIconSize(QSize(18, 18));
    m_close->setFixedSize(30, 30);
    m_close->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 15px; background: transparent; }"
                       "QToolButton:hover { background: rgba(255, 255, 255, 40); }"));
    // This only records the request with the service; the banner hides through redraw when the
    // service reports the change.
    connect(m_close, &QToolButton::clicked, this, [] { UpdateService::instance().remindLater(); });
    row->addWidget(m_close);

    connect(&UpdateService::instance(), &ChangeNotifier::changed, this, &UpdateBanner::redraw);
    // Matches the current service state at once, before any changed signal arrives.
    redraw();
}

QString UpdateBanner::text() const
{
    return m_text->text();
}

void UpdateBanner::redraw()
{
    const UpdateService &service = UpdateService::instance();
    // All three conditions must hold: available status, no reminder asked for, and a manifest to
    // read the version from.
    const bool shown = service.status() == UpdateStatus::updateAvailable && !service.remindLaterRequested() &&
                       service.manifest().has_value();
    // The text is refreshed whenever a manifest exists, even while the banner is hidden, so it is
    // current if the banner shows again.
    if (service.manifest())
        m_text->setText(QStringLiteral("A new version is available: Korvane Trade Desk v") +
                        service.manifest()->version.displayVersion());
    setVisible(shown);
}

void UpdateBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A horizontal gradient from primary at the left edge to secondary at the right.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, AppTheme::primary());
    gradient.setColorAt(1, AppTheme::secondary());
    painter.fillRect(rect(), gradient);
}
