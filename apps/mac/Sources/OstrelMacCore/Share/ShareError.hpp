// The one error of the share side. Its sentence tells its layer by a prefix: "transport: " (no
// HTTP answer came), "json: expected …" (an answer without the members the studio needs), "io: …"
// (a local file), or a sentence for the person; a refusal by the service is a sentence in the
// studio's words that carries the HTTP `status` it came with, which callers match rather than
// the words. "cancelled" marks a share the user stopped and is never shown or stored. `link`
// carries a share link that exists in spite of the failure, so the caller can still show it.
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

    // The service answered `status` (outside 200 to 299); `message` says it as the studio does.
    [[nodiscard]] static ShareError refused(int status, const std::string& message)
    {
        ShareError error(message);
        error.m_status = status;
        return error;
    }

    [[nodiscard]] const std::optional<std::string>& link() const { return m_link; }
    // The HTTP status of a refusal by the service; none for every other failure.
    [[nodiscard]] std::optional<int> status() const { return m_status; }
    [[nodiscard]] bool isExpiredLogin() const { return m_status == 401; }

    friend bool operator==(const ShareError& lhs, const ShareError& rhs)
    {
        return lhs.message() == rhs.message() && lhs.m_link == rhs.m_link && lhs.m_status == rhs.m_status;
    }

private:
    std::optional<std::string> m_link;
    std::optional<int> m_status;
};

} // namespace ostrel
