#pragma once

#include "core/clock.h"

#include <QDateTime>
#include <QString>

// The store's date-time text: yyyy-MM-ddTHH:mm:ss.zzz, three more digits only when the microseconds
// are not zero, and "Z" for a UTC value.
QString toIsoText(const QDateTime &dateTime, int microsOfMillisecond = 0);

// The clock's now as the store's date-time text.
QString nowIsoText();
