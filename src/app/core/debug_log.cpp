/*
 * Writes the text to Qt's debug output without the quotes qDebug would add.
 */
#include "core/debug_log.h"

#include <QDebug>

void debugLog(const QString &text)
{
    qDebug().noquote() << text;
}
