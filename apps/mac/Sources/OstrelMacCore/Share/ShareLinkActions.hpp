// The rules behind the copy and open buttons of a share link row (capture review, library,
// go-live): their texts, how long "Copied" shows, which texts count as a link, and the two
// commands that hand a link to a clipboard or a browser. Pure, apart from what the two small
// interfaces do; any thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

namespace ShareLinkActions {

inline constexpr std::string_view copyLabel = "Copy Share Link";
inline constexpr std::string_view copiedLabel = "Copied";
inline constexpr std::string_view openLabel = "Open on Web";
inline constexpr double copiedSeconds = 2;

// The trimmed text when it is an http or https URL (scheme in any letter case) with a host; none
// otherwise. The text is returned as written, not re-serialised.
[[nodiscard]] std::optional<std::string> payload(std::string_view link);
[[nodiscard]] std::string copyTitle(bool showsCopied);
// What a row or page says when the clipboard refused a link: "could not copy the link", with the
// clipboard's reason (trimmed) after ": " when it gave one.
[[nodiscard]] std::string copyFailure(std::string_view reason);
// A page's share note with that sentence on a line of its own below it.
[[nodiscard]] std::string withCopyFailure(std::string_view note, std::string_view failure);
// True when a copy was made and 0 ≤ now − since < seconds (a copy time after now does not show).
[[nodiscard]] bool showsCopied(std::optional<std::chrono::steady_clock::time_point> since,
    std::chrono::steady_clock::time_point now, double seconds);

} // namespace ShareLinkActions

class ShareLinkClipboard {
public:
    virtual ~ShareLinkClipboard();
    virtual void copy(const std::string& text) = 0;
};

class ShareLinkBrowser {
public:
    virtual ~ShareLinkBrowser();
    virtual void open(const std::string& url) = 0;
};

namespace ShareLinkCommand {

// The payload put on the clipboard; none (and nothing copied) for a text that is not a link.
std::optional<std::string> copy(std::string_view link, ShareLinkClipboard& clipboard);
// The address opened; none (and the browser not called) for a text that is not a link.
std::optional<std::string> open(std::string_view link, ShareLinkBrowser& browser);

} // namespace ShareLinkCommand
} // namespace ostrel
