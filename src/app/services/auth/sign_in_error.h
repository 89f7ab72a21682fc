#pragma once

#include <QString>

#include <stdexcept>

// Why an outside sign-in did not go through; what() is a short sentence for the user.
class SignInError : public std::runtime_error
{
public:
    explicit SignInError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
    QString message() const { return QString::fromUtf8(what()); }
};
