#pragma once

#include <QByteArray>
#include <QString>

namespace engine {
class Messenger;
}

// Keeps the last document it was asked to print or to share, and answers as preset.
class FakePrinter final
{
public:
    void install(engine::Messenger *messenger);

    // What the user does: print (or cancel the print dialog), save (or decline the share).
    bool printAccepted = true;
    bool shareAccepted = true;
    bool shareFails = false; // the service itself fails (it could not write)

    QByteArray printedDocument;
    QString printedJobName;
    int printCalls = 0;
    QByteArray sharedDocument;
    QString sharedFileName;
    int shareCalls = 0;
};
