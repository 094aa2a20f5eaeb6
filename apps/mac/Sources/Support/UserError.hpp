// The base of every failure a person reads. what() is the one sentence shown beside the control
// that caused it, worded exactly as the studio words it; subclasses only tell the areas apart.
#pragma once

#include <stdexcept>
#include <string>

namespace ostrel {

class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& message) : std::runtime_error(message) {}
    [[nodiscard]] std::string message() const { return what(); }
};

inline bool operator==(const UserError& lhs, const UserError& rhs)
{
    return std::string_view(lhs.what()) == rhs.what();
}

} // namespace ostrel
