#pragma once

#include <stdexcept>
#include <string>

// A failed call to a provider; what() is the message for the user.
class AiProviderError final : public std::runtime_error
{
public:
    enum class Kind
    {
        Status,     // an HTTP status other than 200
        EmptyReply, // 200 without the expected content
        Format,     // a body or reply that does not parse
        Network,    // no answer: refused, unreachable
        Timeout,
        Other, // the secure channel failed, the body was too large, ...
    };

    AiProviderError(Kind kind, const std::string &message)
        : std::runtime_error(message)
        , m_kind(kind)
    {}

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
