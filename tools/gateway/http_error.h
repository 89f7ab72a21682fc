#pragma once

#include <stdexcept>
#include <string>

// A request refused with an HTTP status; the message goes into the reply's JSON body.
class HttpError : public std::runtime_error
{
public:
    HttpError(int status, const std::string &message, std::string code = {})
        : std::runtime_error(message)
        , m_status(status)
        , m_code(std::move(code))
    {}
    int status() const { return m_status; }
    // SQLSTATE of a failed statement, empty otherwise.
    const std::string &code() const { return m_code; }

private:
    int m_status;
    std::string m_code;
};
