#pragma once

#include <QString>

// The program's own English texts, including those built from numbers.
class AppLocalizations final
{
public:
    static const AppLocalizations &current();

    QString dailyDemandFormat(const QString &formattedNumber) const;
    QString daysRemainingFormat(double days) const;
    QString showingRecords(int shown, int total) const;
};
