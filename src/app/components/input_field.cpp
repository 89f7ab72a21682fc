/*
 * Stacks a label, the given input, an optional hint and a hidden problem line, with the input
 * reparented into this widget as the label's buddy. setProblem shows the text and sets an error
 * property on the input. It then restyles the input so that style rules keyed on that property
 * apply.
 */
#include "components/input_field.h"

#include "components/app_theme.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

InputField::InputField(const QString &label, QWidget *input, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_input(input)
    , m_hint(new QLabel(hint, this))
    , m_problem(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_label->setObjectName(QStringLiteral("fieldLabel"));
    m_label->setStyleSheet(
        QStringLiteral("font-size: 13px; font-weight: 600; color: %1; background: transparent;")
            .arg(AppTheme::text().name()));
    m_label->setBuddy(input);
    setLabel(label);
    layout->addWidget(m_label);
    input->setParent(this);
    // An input that already has a minimum height keeps it. One with none gets 40 px.
    input->setMinimumHeight(input->minimumHeight() > 0 ? input->minimumHeight() : 40);
    layout->addWidget(input);
    m_hint->setObjectName(QStringLiteral("fieldHint"));
    m_hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                              .arg(AppTheme::faintText().name()));
    m_hint->setVisible(!hint.isEmpty());
    layout->addWidget(m_hint);
    m_problem->setObjectName(QStringLiteral("fieldProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                                 .arg(AppTheme::errorStrong().name()));
    m_problem->hide();
    layout->addWidget(m_problem);
}

QString InputField::label() const
{
    // Undoes the doubling that setLabel adds, so "R&D" is stored as "R&&D" and returned as "R&D".
    return m_label->text().replace(QLatin1String("&&"), QLatin1String("&"));
}

void InputField::setLabel(const QString &label)
{
    // A label with a buddy takes "&" as a shortcut mark; the label shows it as written.
    m_label->setText(QString(label).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void InputField::setProblem(const QString &problem)
{
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    m_input->setProperty("error", !problem.isEmpty());
    // Changing a dynamic property alone does not restyle a widget, so it is unpolished and
    // polished again.
    m_input->style()->unpolish(m_input);
    m_input->style()->polish(m_input);
}

QString InputField::problem() const
{
    return m_problem->isVisible() ? m_problem->text() : QString();
}
