#pragma once

#include <stdexcept>
#include <string>

// The settings do not allow a cloud call; what() is the message for the user.
class AiGatingException final : public std::runtime_error
{
public:
    explicit AiGatingException(const std::string &message)
        : std::runtime_error(message)
    {}
};
