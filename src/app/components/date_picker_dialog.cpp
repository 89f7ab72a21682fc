/*
 * Builds one or two calendars in an overlay dialog with a summary line below them. pickDate and
 * pickRange create the dialog, preselect dates, open it and return its pointer. The answer reaches
 * the stored callback only once: confirm passes the chosen date or range after accept, while a
 * rejection passes nullopt. m_answered keeps these two paths from both calling back.
 */
#include "components/date_picker_dialog.h"

#include "components/app_theme.h"
#include "format/date_text.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCalendarWidget *calendar(QWidget *parent, const QDate &last)
{
    auto *c = new QCalendarWidget(parent);
    // A fixed US-English locale keeps month and weekday names the same on every system. The week
    // is still set to start on Monday below.
    c->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    c->setMinimumDate(DatePickerDialog::earliest());
    // Both calendars share these bounds, so no day outside earliest() to last can be selected.
    c->setMaximumDate(last);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    c->setGridVisible(false);
    c->setFirstDayOfWeek(Qt::Monday);
    c->setMinimumSize(300, 240);
    c->setStyleSheet(
        QStringLiteral("QCalendarWidget QToolButton { color: %1; font-weight: 600; background: transparent; }"
                       "QCalendarWidget QWidget#qt_calendar_navigationbar { background: %2; }"
                       "QCalendarWidget QAbstractItemView:enabled { selection-background-color: %3;"
                       " selection-color: white; }")
            .arg(AppTheme::text().name(), AppTheme::surfaceTint().name(), AppTheme::primary().name()));
    return c;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 600; color: %1; background: transparent;")
            .arg(AppTheme::mutedText().name()));
    return label;
}

} // namespace

DatePickerDialog::DatePickerDialog(QWidget *anchor, bool range, const QDate &last)
    : OverlayDialog(anchor, range ? QStringLiteral("Choose Dates") : QStringLiteral("Choose a Date"),
                    range ? 700 : 380, true)
    , m_from(nullptr)
{
    setObjectName(QStringLiteral("DatePickerDialog"));
    auto *row = new QHBoxLayout();
    row->setSpacing(20);
    auto *fromColumn = new QVBoxLayout();
    if (range)
        fromColumn->addWidget(caption(QStringLiteral("From"), card()));
    m_from = calendar(card(), last);
    m_from->setObjectName(QStringLiteral("fromCalendar"));
    fromColumn->addWidget(m_from);
    row->addLayout(fromColumn);
    if (range) {
        auto *toColumn = new QVBoxLayout();
        toColumn->addWidget(caption(QStringLiteral("To"), card()));
        m_to = calendar(card(), last);
        m_to->setObjectName(QStringLiteral("toCalendar"));
        toColumn->addWidget(m_to);
        row->addLayout(toColumn);
    }
    body()->addLayout(row);
    m_summary = new QLabel(card());
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setStyleSheet(
        QStringLiteral("font-size: 13px; color: %1; background: transparent;").arg(AppTheme::text().name()));
    body()->addSpacing(12);
    body()->addWidget(m_summary);

    QPushButton *cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false);
    m_ok = addButton(range ? QStringLiteral("Apply") : QStringLiteral("Select"), QStringLiteral("ok"), true);
    connect(cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &DatePickerDialog::confirm);
    connect(m_from, &QCalendarWidget::selectionChanged, this, &DatePickerDialog::refresh);
    if (m_to)
        connect(m_to, &QCalendarWidget::selectionChanged, this, &DatePickerDialog::refresh);
    // Double-click or Return on a day confirms a single date at once. In a range this would cut
    // the second choice short, so there it does nothing.
    connect(m_from, &QCalendarWidget::activated, this, [this] {
        if (!m_to)
            confirm();
    });
    // Any rejection reports nullopt to whichever callback is set, but only if confirm has not
    // already answered.
    connect(this, &OverlayDialog::rejected, this, [this] {
        if (m_answered)
            return;
        m_answered = true;
        if (m_onDate)
            m_onDate(std::nullopt);
        if (m_onRange)
            m_onRange(std::nullopt);
    });
}

DatePickerDialog *DatePickerDialog::pickDate(QWidget *anchor, const QDate &initial,
                                             std::function<void(std::optional<QDate>)> onDone)
{
    auto *dialog = new DatePickerDialog(anchor, false, latest());
    dialog->m_onDate = std::move(onDone);
    const QDate start = initial.isValid() ? initial : QDate::currentDate();
    // Keeps the start inside the calendar bounds. For example, an initial year of 1990 becomes 1
    // Jan 2000.
    dialog->m_from->setSelectedDate(std::clamp(start, earliest(), latest()));
    dialog->refresh();
    dialog->open();
    dialog->m_from->setFocus();
    return dialog;
}

DatePickerDialog *DatePickerDialog::pickRange(QWidget *anchor, std::optional<Range> initial,
                                              std::function<void(std::optional<Range>)> onDone,
                                              const QDate &last)
{
    auto *dialog = new DatePickerDialog(anchor, true, last);
    dialog->m_onRange = std::move(onDone);
    // With today as day 17 of a month, addDays(1 - 17) moves back 16 days. The default range is
    // therefore the 1st through the 17th.
    const QDate today = std::clamp(QDate::currentDate(), earliest(), last);
    dialog->m_from->setSelectedDate(initial ? initial->from : today.addDays(1 - today.day()));
    dialog->m_to->setSelectedDate(initial ? initial->to : today);
    dialog->refresh();
    dialog->open();
    dialog->m_from->setFocus();
    return dialog;
}

void DatePickerDialog::refresh()
{
    const QDate from = m_from->selectedDate();
    if (!m_to) {
        m_summary->setText(date_text::dayMonthYear(from));
        return;
    }
    const QDate to = m_to->selectedDate();
    const bool valid = from <= to;
    // The Apply button stays disabled while from is after to. Equal days form a valid one-day
    // range.
    m_ok->setEnabled(valid);
    m_summary->setText(valid ? date_text::dayMonthYear(from) + QStringLiteral(" – ") +
                                   date_text::dayMonthYear(to)
                             : QStringLiteral("The start must not be after the end."));
}

void DatePickerDialog::confirm()
{
    // confirm is public and is also reached through activated, so it checks the order again and
    // answers only once.
    if (m_answered || (m_to && m_from->selectedDate() > m_to->selectedDate()))
        return;
    m_answered = true;
    // The callbacks and dates are copied first so the calls below read no members after accept.
    const auto onDate = m_onDate;
    const auto onRange = m_onRange;
    const QDate from = m_from->selectedDate();
    // Without a second calendar, to stays an invalid date. pickDate sets only onDate, so nothing
    // reads it.
    const QDate to = m_to ? m_to->selectedDate() : QDate();
    accept();
    if (onDate)
        onDate(from);
    if (onRange)
        onRange(Range{from, to});
}
