#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace platform {

// The host's print and share-or-save service for finished PDF documents, by messages.
class PrintingService final
{
public:
    // true once the document went to the printer; false when the user cancelled the print dialog.
    static QCoro::Task<bool> printPdf(const QByteArray &document, const QString &jobName);
    // true when the service handled the file (the user saved it); false when it was declined.
    static QCoro::Task<bool> shareOrSave(const QByteArray &document, const QString &fileName);
};

} // namespace platform
