// The one error of the share side. Its sentence tells its layer by a prefix: "transport: " (no
// HTTP answer came), "http <status>: <body>" (the service refused), "json: expected …" (an answer
// without the members the studio needs), "io: …" (a local file), or a sentence for the person.
// "cancelled" marks a share the user stopped and is never shown or stored. `link` carries a share
// link that exists in spite of the failure, so the caller can still show it.
#pragma once

#include "Support/UserError.hpp"

#include <optional>
#include <string>

namespace ostrel {

class ShareError : public UserError {
public:
    explicit ShareError(const std::string& message, std::optional<std::string> link = std::nullopt)
        : UserError(message), m_link(std::move(link))
    {
    }

    [[nodiscard]] const std::optional<std::string>& link() const { return m_link; }

    friend bool operator==(const ShareError& lhs, const ShareError& rhs)
    {
        return lhs.message() == rhs.message() && lhs.m_link == rhs.m_link;
    }

private:
    std::optional<std::string> m_link;
};

} // namespace ostrel
