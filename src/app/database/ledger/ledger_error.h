#pragma once

#include <QString>

#include <stdexcept>

// A refusal of the trade ledger; what() is the exact text the screens show after their prefix.
class LedgerError : public std::runtime_error
{
public:
    explicit LedgerError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
    QString message() const { return QString::fromUtf8(what()); }
};
