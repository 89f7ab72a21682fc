#pragma once

#include "components/overlay_dialog.h"

#include <QDate>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;

// Picks one day between 1 Jan 2000 and 31 Dec 2100 (or a range, with two calendars: "From" and "To"),
// inside the window and without blocking. The result arrives through the callback; cancelling gives
// nothing.
class DatePickerDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatePickerDialog)

public:
    struct Range
    {
        QDate from;
        QDate to;
    };

    static QDate earliest() { return {2000, 1, 1}; }
    static QDate latest() { return {2100, 12, 31}; }

    static DatePickerDialog *pickDate(QWidget *anchor, const QDate &initial,
                                      std::function<void(std::optional<QDate>)> onDone);
    // `last` bounds the range (the product screen offers 1 Jan 2000 to 1 Jan 2100).
    static DatePickerDialog *pickRange(QWidget *anchor, std::optional<Range> initial,
                                       std::function<void(std::optional<Range>)> onDone,
                                       const QDate &last = latest());

    QCalendarWidget *fromCalendar() const { return m_from; }
    QCalendarWidget *toCalendar() const { return m_to; }
    // Confirms what the calendars show, as the primary button does.
    void confirm();

private:
    DatePickerDialog(QWidget *anchor, bool range, const QDate &last);
    void refresh();

    QCalendarWidget *m_from;
    QCalendarWidget *m_to = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_ok = nullptr;
    std::function<void(std::optional<QDate>)> m_onDate;
    std::function<void(std::optional<Range>)> m_onRange;
    bool m_answered = false;
};
