// The browser sign-in in progress. A page checks the typed base address (ShareDesk::signInReady),
// calls begin() and opens the address it returns; the service sends the browser back to
// "ostrel://auth?token=…&state=…"; the shell hands that text to accept() and, when it is accepted,
// runs remember() in background work, which exchanges and confirms the token, saves the session
// and wakes the upload service.
//
// A callback must carry the state of the latest begin() and arrive within 600 seconds of it (on
// the monotonic clock); it is accepted once. Nothing of this is saved: quitting forgets a sign-in
// in progress. begin() and accept() may be called from any thread (the pages and the shell call
// them on the main one); remember() blocks for its requests and belongs on background work.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class Clock;
class FileManager;
class ShareTransport;
struct LegacyPaths;

class SignInLink {
public:
    struct Accepted {
        std::string base;         // as begin() received it
        std::string desktopToken; // the callback's "token"
        bool operator==(const Accepted&) const = default;
    };

    static constexpr std::chrono::seconds lifetime {600};
    static constexpr std::string_view refused =
        "That sign-in link is not the one this Mac started, or it is older than 10 minutes. Sign in again.";

    // A link longer than this is refused whole: no sign-in callback comes near it.
    static constexpr std::size_t longestLink = 4096;

    using StateMaker = std::function<std::optional<std::string>()>;

    // None: the system clock and ShareDesk::authState.
    explicit SignInLink(Clock* clock = nullptr, StateMaker makeState = {});

    // The process's sign-in, made on first use.
    [[nodiscard]] static SignInLink& shared();

    // The sign-in page to open, replacing any sign-in in progress; none (and nothing replaced) when
    // the base gives no address or no state could be made.
    [[nodiscard]] std::optional<std::string> begin(std::string_view base);
    // Why a link is refused before it is read, in the studio's words: longer than longestLink, or
    // holding a control character, raw or percent-encoded. None for a link that may be read.
    [[nodiscard]] static std::optional<std::string> fault(std::string_view url);
    // The sign-in a callback finishes; none for no sign-in in progress, one older than the
    // lifetime (which is then forgotten), another state, no token, a link with a fault or a malformed link (which leave
    // the sign-in in progress alone).
    [[nodiscard]] std::optional<Accepted> accept(std::string_view url);

    // Finishes the sign-in (ShareDesk::rememberLogin with confirmation), wakes the upload service
    // through `resume` (none: UploadService::shared()), and returns the text to show: "Signed in
    // as <label>." or "Signed in to <base>.", or the failure's sentence. Never throws.
    [[nodiscard]] static std::string remember(const Accepted& accepted, const LegacyPaths& paths,
        ShareTransport& transport, FileManager& fileManager, std::function<void(const LegacyPaths&)> resume = {});

private:
    struct Pending {
        std::string state;
        std::string base;
        std::chrono::steady_clock::time_point started;
    };

    Clock& m_clock;
    StateMaker m_makeState;
    std::mutex m_mutex;
    std::optional<Pending> m_pending;
};

} // namespace ostrel
