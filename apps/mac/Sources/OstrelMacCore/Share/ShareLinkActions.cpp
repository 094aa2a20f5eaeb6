#include "Share/ShareLinkActions.hpp"

#include "Support/Text.hpp"
#include "Support/URLParts.hpp"

namespace ostrel {

ShareLinkClipboard::~ShareLinkClipboard() = default;
ShareLinkBrowser::~ShareLinkBrowser() = default;

std::optional<std::string> ShareLinkActions::payload(std::string_view link)
{
    auto text = trimmed(link);
    if (text.empty())
        return std::nullopt;
    const auto parts = URLParts::parse(text);
    if (!parts)
        return std::nullopt;
    const auto scheme = asciiLowercased(parts->scheme);
    if ((scheme != "http" && scheme != "https") || !parts->host || parts->host->empty())
        return std::nullopt;
    return text;
}

std::string ShareLinkActions::copyTitle(bool showsCopied)
{
    return std::string(showsCopied ? copiedLabel : copyLabel);
}

std::string ShareLinkActions::copyFailure(std::string_view reason)
{
    const std::string said = trimmed(reason);
    return said.empty() ? "could not copy the link" : "could not copy the link: " + said;
}

std::string ShareLinkActions::withCopyFailure(std::string_view note, std::string_view failure)
{
    if (note.empty())
        return std::string(failure);
    return std::string(note) + "\n" + std::string(failure);
}

bool ShareLinkActions::showsCopied(std::optional<std::chrono::steady_clock::time_point> since,
    std::chrono::steady_clock::time_point now, double seconds)
{
    if (!since)
        return false;
    const double elapsed = std::chrono::duration<double>(now - *since).count();
    return elapsed >= 0 && elapsed < seconds;
}

std::optional<std::string> ShareLinkCommand::copy(std::string_view link, ShareLinkClipboard& clipboard)
{
    auto text = ShareLinkActions::payload(link);
    if (text)
        clipboard.copy(*text);
    return text;
}

std::optional<std::string> ShareLinkCommand::open(std::string_view link, ShareLinkBrowser& browser)
{
    auto text = ShareLinkActions::payload(link);
    if (text)
        browser.open(*text);
    return text;
}

} // namespace ostrel
