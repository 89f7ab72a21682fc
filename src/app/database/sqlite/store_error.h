#pragma once

#include <QString>

#include <stdexcept>

// A failure reported by SQLite; what() is SQLite's own message.
class StoreError : public std::runtime_error
{
public:
    StoreError(int code, const std::string &message)
        : std::runtime_error(message)
        , m_code(code)
    {}
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};
