/*
 * Holds at most one pending sign-in behind a mutex and turns a matching callback link into a base
 * address and token. begin() records the state, the base and the start time; accept() vets the
 * link, checks it against that record and clears the record on success, so a repeat of the
 * callback finds nothing pending. remember() is static and takes no lock: it works from the
 * accepted values alone and turns exceptions from the token exchange into text to show.
 */
#include "Share/SignInLink.hpp"

#include "Share/ShareDeskSession.hpp"
#include "Share/ShareDeskSignIn.hpp"
#include "Share/ShareError.hpp"
#include "Share/UploadService.hpp"
#include "Support/Clock.hpp"

#include <system_error>

namespace ostrel {

namespace {

bool isControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// Looks for raw control bytes and for escapes that decode to one: "%0a" gives 0 * 16 + 10 = 10,
// which is below 0x20. A "%" without two characters after it, or followed by something other than
// hex digits, is passed over as plain text.
bool holdsControl(std::string_view url)
{
    for (std::size_t index = 0; index < url.size(); ++index) {
        if (isControl(static_cast<unsigned char>(url[index])))
            return true;
        if (url[index] != '%' || index + 2 >= url.size())
            continue;
        const int high = hexValue(url[index + 1]);
        const int low = hexValue(url[index + 2]);
        if (high >= 0 && low >= 0 && isControl(static_cast<unsigned char>(high * 16 + low)))
            return true;
    }
    return false;
}

} // namespace

// The clock is kept by reference, so one passed in must outlive this object.
SignInLink::SignInLink(Clock* clock, StateMaker makeState)
    : m_clock(clock ? *clock : Clock::system()), m_makeState(makeState ? std::move(makeState) : StateMaker(ShareDesk::authState))
{
}

SignInLink& SignInLink::shared()
{
    static SignInLink link;
    return link;
}

std::optional<std::string> SignInLink::begin(std::string_view base)
{
    const auto state = m_makeState();
    if (!state)
        return std::nullopt;
    auto address = ShareDesk::loginURL(base, *state);
    if (!address)
        return std::nullopt;
    // Locked only once both state and address exist, so a failed begin() leaves the earlier
    // sign-in usable.
    const std::scoped_lock lock(m_mutex);
    m_pending = Pending {*state, std::string(base), m_clock.steadyNow()};
    return address;
}

std::optional<std::string> SignInLink::fault(std::string_view url)
{
    if (url.size() > longestLink)
        return "That sign-in link is longer than 4,096 bytes, so it was not read. Sign in again.";
    if (holdsControl(url))
        return "That sign-in link holds control characters, so it was not read. Sign in again.";
    return std::nullopt;
}

std::optional<SignInLink::Accepted> SignInLink::accept(std::string_view url)
{
    if (fault(url))
        return std::nullopt;
    const std::scoped_lock lock(m_mutex);
    if (!m_pending)
        return std::nullopt;
    // The comparison is strict, so a callback at exactly 600 seconds still counts.
    if (m_clock.steadyNow() - m_pending->started > lifetime) {
        m_pending.reset();
        return std::nullopt;
    }
    auto token = ShareDesk::authToken(url, m_pending->state);
    if (!token)
        return std::nullopt;
    // This moves the base out of the pending record, so the record has to be dropped right after.
    Accepted accepted {std::move(m_pending->base), std::move(*token)};
    m_pending.reset();
    return accepted;
}

std::string SignInLink::remember(const Accepted& accepted, const LegacyPaths& paths, ShareTransport& transport,
    FileManager& fileManager, std::function<void(const LegacyPaths&)> resume)
{
    try {
        ShareDesk::rememberLogin(accepted.base, accepted.desktopToken, paths, transport, fileManager, /*confirm=*/true);
    } catch (const ShareError& error) {
        return error.message();
    } catch (const std::system_error& error) {
        return error.code().message();
    } catch (const std::exception& error) {
        return error.what();
    }
    if (resume)
        resume(paths);
    else
        UploadService::shared().resume(paths);
    const auto label = ShareDesk::accountLabel(paths, fileManager);
    if (!label.empty())
        return "Signed in as " + label + ".";
    return "Signed in to " + accepted.base + ".";
}

} // namespace ostrel
