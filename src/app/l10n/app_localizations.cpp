/*
 * Builds the program's English display texts from numbers, using one shared table that is created
 * on first use and never changes afterwards.
 */
#include "l10n/app_localizations.h"

#include <cmath>

const AppLocalizations &AppLocalizations::current()
{
    static const AppLocalizations table;
    return table;
}

QString AppLocalizations::dailyDemandFormat(const QString &formattedNumber) const
{
    return formattedNumber + QStringLiteral(" /day");
}

QString AppLocalizations::daysRemainingFormat(double days) const
{
    if (days >= 900)
        return QStringLiteral("90+ days");
    // Rounds half away from zero, so 2.5 days reads "3 days".
    return QString::number(static_cast<long long>(std::llround(days))) + QStringLiteral(" days");
}

QString AppLocalizations::showingRecords(int shown, int total) const
{
    return QStringLiteral("Showing 1\u2013%1 of %2 records").arg(shown).arg(total);
}
