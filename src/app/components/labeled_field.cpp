/*
 * Builds a label over a line edit that has a leading icon action. The kind decides whether the
 * edit echoes as a password and whether a trailing eye action is added. Clicking the eye flips the
 * echo mode, and updateToggle then redraws its icon and tooltip from the new mode. ErrorBanner is
 * a hidden red box whose visibility follows whether its message is empty.
 */
#include "components/labeled_field.h"

#include "components/app_theme.h"
#include "components/material_icon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

LabeledField::LabeledField(const QString &label, const QString &hint, const QString &icon, Kind kind,
                           QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_edit(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(AppTheme::text().name()));
    layout->addWidget(m_label);

    m_edit->setPlaceholderText(hint);
    m_edit->setMinimumHeight(44);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; font-size: 13px; padding-left: 8px; "
                                         "lineedit-password-character: 8226; }"
                                         "QLineEdit:focus { background: %2; padding-left: 7px; }")
                              .arg(AppTheme::surfaceTint().name(), AppTheme::surface().name()));
    m_edit->addAction(material_icon::icon(icon, AppTheme::mutedText(), 18), QLineEdit::LeadingPosition);
    // Both password kinds start obscured. Only PasswordWithToggle can later show the text.
    if (kind != Kind::Text)
        m_edit->setEchoMode(QLineEdit::Password);
    if (kind == Kind::PasswordWithToggle) {
        m_toggle = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        m_toggle->setObjectName(QStringLiteral("toggleVisibility"));
        connect(m_toggle, &QAction::triggered, this, [this] {
            // The mode is read before it changes, so each click flips it. updateToggle must run
            // afterwards so the icon matches the new mode.
            m_edit->setEchoMode(isObscured() ? QLineEdit::Normal : QLineEdit::Password);
            updateToggle();
        });
        updateToggle();
    }
    layout->addWidget(m_edit);
}

QString LabeledField::text() const
{
    return m_edit->text();
}

bool LabeledField::isObscured() const
{
    return m_edit->echoMode() == QLineEdit::Password;
}

void LabeledField::updateToggle()
{
    // Text and Password kinds have no eye action, so there is nothing to update.
    if (!m_toggle)
        return;
    // The icon shows what a click will do: an open eye while the text is hidden, a crossed eye
    // while it is shown.
    m_toggle->setIcon(
        material_icon::icon(isObscured() ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                            AppTheme::mutedText(), 18));
    m_toggle->setToolTip(isObscured() ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

ErrorBanner::ErrorBanner(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("errorBox"));
    // A plain QWidget paints its style-sheet background and border only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("QWidget#errorBox { background: %1; border: 1px solid #F7CCD3; border-radius: 10px; }")
            .arg(AppTheme::errorSoft().name()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    layout->addWidget(material_icon::label(QStringLiteral("error_outline"), 18, AppTheme::error(), this), 0,
                      Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("errorText"));
    m_text->setWordWrap(true);
    // Plain text shows a message that contains markup characters exactly as written.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent; border: none;")
                              .arg(AppTheme::errorStrong().name()));
    layout->addWidget(m_text, 1);
    hide();
}

void ErrorBanner::setMessage(const QString &message)
{
    m_text->setText(message);
    // An empty message hides the banner, which is how callers clear it.
    setVisible(!message.isEmpty());
}

QString ErrorBanner::message() const
{
    return m_text->text();
}
